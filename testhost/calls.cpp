// Calling registered methods as the host does, and the bookkeeping that judges each call.
#include "testhost/call_thunk.h"
#include "testhost/sim_host.h"

namespace testhost {
namespace {

std::string References(int count) { return std::to_string(count) + (count == 1 ? " reference" : " references"); }

const char* ArgKindName(Arg::Kind kind) {
    switch (kind) {
        case Arg::Kind::Nil: return "nil";
        case Arg::Kind::String: return "a string";
        case Arg::Kind::Integer: return "an integer";
        case Arg::Kind::Color: return "a color";
        case Arg::Kind::Boolean: return "a boolean";
        case Arg::Kind::Word: return "a raw word";
        case Arg::Kind::Object: return "an object";
    }
    return "?";
}

// The kind of host object that parameters of `type` take, for the types whose values are objects.
std::optional<ObjectKind> ObjectKindFor(ValueType type) {
    if (type == ValueType::String) return ObjectKind::String;
    return std::nullopt;  // pictures, memory blocks and arrays: not hosted yet
}

bool IsObjectType(ValueType type) {
    return type == ValueType::String || type == ValueType::Picture || type == ValueType::MemoryBlock ||
           type == ValueType::IntegerArray;
}

}  // namespace

SimHost::Snapshot SimHost::TakeSnapshot() const {
    Snapshot snapshot;
    objects_.ForEach([&](const HostObject& object) {
        snapshot.emplace(object.handle(), ObjectState{object.serial, object.references});
    });
    return snapshot;
}

void SimHost::CheckAfterCall(const Snapshot& before, std::uint64_t lastSerialBefore, const void* result) {
    for (const auto& [handle, state] : before) {
        const HostObject* object = objects_.Find(handle);
        if (object == nullptr || object->serial != state.serial) {
            Violation("object " + Address(handle) + " had " + References(state.references) +
                      " before the call and was freed during it: the plug-in released references it did not own");
            continue;
        }
        const int expected = state.references + (handle == result ? 1 : 0);
        if (object->references > expected) {
            Violation(object->Describe() + ": the plug-in took " + References(object->references - expected) +
                      " it did not release");
        } else if (object->references < expected) {
            Violation(object->Describe() + ": the plug-in released " + References(expected - object->references) +
                      " it did not own");
        }
    }
    std::vector<std::string> problems;
    objects_.ForEach([&](const HostObject& object) {
        if (object.serial > lastSerialBefore) {
            if (object.handle() != result) {
                problems.push_back(object.Describe() + ": made during the call and never released");
            } else if (object.references != 1) {
                problems.push_back(object.Describe() + ": returned as the result, so it must have exactly 1 reference");
            }
        }
        object.CheckIntegrity(problems);
    });
    for (std::string& problem : problems) Violation(std::move(problem));
}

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

CallResult SimHost::CallMethod(std::string_view className, Arg instance, std::string_view declaration,
                               std::vector<Arg> args, Expect expect) {
    const RegisteredMethod* method = FindClassMethod(className, declaration);
    if (method == nullptr) {
        CallResult refused;
        refused.report = "no method of class " + std::string(className) + " is registered as \"" +
                         std::string(declaration) + "\"\n";
        return refused;
    }
    return Invoke(*method, &instance, std::move(args), expect);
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
    std::string refusal;
    {
        std::lock_guard lock(mutex_);
        // Checks one argument against its declared type; an empty answer means it fits.
        auto check = [&](const Arg& arg, ValueType type) -> std::string {
            const Arg::Kind kind = arg.kind();
            if (IsObjectType(type)) {
                if (kind == Arg::Kind::Nil) return {};
                if (kind != Arg::Kind::String && kind != Arg::Kind::Object) return ArgKindName(kind);
                const HostObject* object = objects_.Find(reinterpret_cast<const void*>(arg.word()));
                const std::optional<ObjectKind> wanted = ObjectKindFor(type);
                if (object == nullptr || !wanted || object->kind() != *wanted) {
                    return std::string("a pointer that is not a live host ") + ValueTypeName(type);
                }
                return {};
            }
            const bool fits = kind == Arg::Kind::Word || (type == ValueType::Integer && kind == Arg::Kind::Integer) ||
                              (type == ValueType::Color && (kind == Arg::Kind::Color || kind == Arg::Kind::Integer)) ||
                              (type == ValueType::Boolean && kind == Arg::Kind::Boolean);
            return fits ? std::string() : ArgKindName(kind);
        };
        if (instance != nullptr) {
            const std::string wrong = check(*instance, ValueType::Picture);
            if (!wrong.empty()) refusal += "the instance is " + wrong + ", not a live picture\n";
            words.push_back(instance->word());
        }
        if (args.size() > declaration.parameters.size()) {
            refusal += std::to_string(args.size()) + " arguments for " +
                       std::to_string(declaration.parameters.size()) + " parameters\n";
        }
        for (std::size_t i = 0; i < declaration.parameters.size(); ++i) {
            const Parameter& parameter = declaration.parameters[i];
            if (i < args.size()) {
                const std::string wrong = check(args[i], parameter.type);
                if (!wrong.empty()) {
                    refusal += "argument " + std::to_string(i + 1) + " (" + parameter.name + " as " +
                               ValueTypeName(parameter.type) + ") is " + wrong + "\n";
                }
                words.push_back(args[i].word());
            } else if (parameter.defaultWord) {
                words.push_back(static_cast<std::uint32_t>(*parameter.defaultWord));
            } else {
                refusal += "argument " + std::to_string(i + 1) + " (" + parameter.name + ") is missing\n";
            }
        }
        if (words.size() > kMaxCallWords) refusal += "more arguments than the call thunk passes\n";
    }
    if (!refusal.empty()) {
        result.report = "refused to call \"" + method.declaration + "\": " + refusal;
        return result;
    }

    Snapshot before;
    std::uint64_t lastSerial = 0;
    std::size_t mark = 0;
    {
        std::lock_guard lock(mutex_);
        if (options_.checkCalls) {
            before = TakeSnapshot();
            lastSerial = objects_.lastSerial();
        }
        mark = violations_.size();
    }

    result.raw = CallWithWords(method.function, words.data(), words.size());
    result.called = true;

    std::lock_guard lock(mutex_);
    const auto low32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(result.raw));
    const void* returnedObject = nullptr;
    switch (declaration.result) {
        case ValueType::None: break;
        case ValueType::Integer:
        case ValueType::Color: result.integer = low32; break;
        case ValueType::Boolean:
            if (low32 != 0 && low32 != 1) Violation("boolean result " + std::to_string(low32) + " is neither 0 nor 1");
            result.integer = low32;
            result.boolean = low32 != 0;
            break;
        case ValueType::String:
            if (result.raw != 0) {
                auto* string = reinterpret_cast<hostabi::HostString*>(result.raw);
                const StringObject* object = objects_.FindString(string);
                if (object == nullptr) {
                    Violation("the result " + Address(string) + " is not a live host string" +
                              (objects_.WasReleased(string) ? " (it was released)" : ""));
                    break;
                }
                result.string = string;
                returnedObject = string;
                HoldForTest(*object);
                if (expect.encoding && object->encoding != *expect.encoding) {
                    Violation("the result is tagged " + std::string(EncodingName(object->encoding)) + ", not " +
                              EncodingName(*expect.encoding) + ": " + object->Describe());
                }
            }
            break;
        default:
            if (result.raw != 0) {
                Violation(std::string("the result ") + Address(reinterpret_cast<void*>(result.raw)) +
                          " is not a live host " + ValueTypeName(declaration.result));
            }
            break;
    }
    if (options_.checkCalls) CheckAfterCall(before, lastSerial, returnedObject);
    for (std::size_t i = mark; i < violations_.size(); ++i) result.report += violations_[i] + "\n";
    violations_.resize(mark);
    result.clean = result.report.empty();
    return result;
}

}  // namespace testhost
