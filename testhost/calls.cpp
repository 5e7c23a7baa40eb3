// Calling registered methods as the host does: the arguments are checked and laid out
// (call_arguments.cpp), the objects are noted, the method runs, its result is read (call_results.cpp)
// and the call is judged (call_checks.cpp).
#include "testhost/call_thunk.h"
#include "testhost/sim_host.h"

namespace testhost {

// An unknown declaration yields a result whose `called` and `clean` keep their false defaults, so
// a test tells a refusal from a faulty call by `called`, not by the report alone.
CallResult SimHost::Call(std::string_view declaration, std::vector<Arg> args, Expect expect) {
    const RegisteredMethod* method = FindMethod(declaration);
    if (method == nullptr) {
        CallResult refused;
        refused.report = "no global method is registered as \"" + std::string(declaration) + "\"\n";
        return refused;
    }
    return Invoke(*method, nullptr, std::move(args), expect);
}

CallResult SimHost::Call(const RegisteredMethod& method, std::vector<Arg> args, Expect expect) {
    return Invoke(method, nullptr, std::move(args), expect);
}

// `instance` is this function's own copy, so the pointer handed to Invoke stays good for the whole
// call. Global methods pass null in its place.
CallResult SimHost::CallMethod(std::string_view className, Arg instance, std::string_view declaration,
                               std::vector<Arg> args, Expect expect) {
    const RegisteredMethod* method = FindClassMethod(className, declaration);
    if (method == nullptr) {
        CallResult refused;
        refused.report =
            "no method of class " + std::string(className) + " is registered as \"" + std::string(declaration) + "\"\n";
        return refused;
    }
    return Invoke(*method, &instance, std::move(args), expect);
}

// Packs the arguments as Invoke does but stops short of the call. `refusal` must not be null: it
// is written on success too, and being empty is what marks success.
std::optional<std::vector<std::uintptr_t>> SimHost::PrepareCall(const RegisteredMethod& method, const Arg* instance,
                                                                const std::vector<Arg>& args,
                                                                std::string* refusal) const {
    if (!method.parsed) {
        *refusal = "\"" + method.declaration + "\" does not parse\n";
        return std::nullopt;
    }
    std::vector<std::uintptr_t> words;
    *refusal = PackArguments(*method.parsed, instance, args, words);
    if (!refusal->empty()) return std::nullopt;
    return words;
}

CallResult SimHost::Invoke(const RegisteredMethod& method, const Arg* instance, std::vector<Arg> args, Expect expect) {
    CallResult result;
    if (!method.parsed) {
        result.report = "\"" + method.declaration + "\" does not parse, so it cannot be called\n";
        return result;
    }
    const Declaration& declaration = *method.parsed;
    result.type = declaration.result;

    std::vector<std::uintptr_t> words;
    Snapshot before;
    std::uint64_t lastSerial = 0;
    const std::string refusal = PackArguments(declaration, instance, args, words);
    if (!refusal.empty()) {
        result.report = "refused to call \"" + method.declaration + "\": " + refusal;
        return result;
    }
    if (options_.checkCalls) {
        // Objects made during the call get serials above `lastSerial`: if 7 were ever created, it
        // is 7 and the method's first new object gets 8.
        before = TakeSnapshot();
        lastSerial = objects_.lastSerial();
    }
    // Violations found from here on belong to this call. With 2 already listed and 3 added,
    // entries 2 to 4 go into the report and the list is cut back to 2.
    const std::size_t mark = violations_.size();

    // The pointer leads into a local result, so it is set for the plug-in's run only and cleared
    // straight after; events noted later must not land there.
    if (options_.checkCalls) lockEvents_ = &result.lockEvents;
    result.raw = CallWithWords(method.function, words.data(), words.size());
    lockEvents_ = nullptr;
    result.called = true;

    ReportForeignCalls();
    // Must come before CheckAfterCall, which needs the returned object it yields.
    const void* returned = DecodeResult(declaration, expect, result);
    if (options_.checkCalls) CheckAfterCall(before, lastSerial, returned);
    for (std::size_t i = mark; i < violations_.size(); ++i) result.report += violations_[i] + "\n";
    violations_.resize(mark);
    result.clean = result.report.empty();
    return result;
}

}  // namespace testhost
