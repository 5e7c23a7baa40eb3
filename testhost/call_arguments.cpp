// A call's arguments: each checked against its declared parameter and laid out as the words the
// method receives.
#include "testhost/call_thunk.h"
#include "testhost/sim_host.h"

namespace testhost {
namespace {

// The phrases carry their article because PackArguments sets them after "is", as in "argument 2 (n
// as integer) is a string".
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

// The kind of host object that parameters of `type` take; nothing for types whose values are words.
std::optional<ObjectKind> ObjectKindFor(ValueType type) {
    switch (type) {
        case ValueType::String: return ObjectKind::String;
        case ValueType::Picture: return ObjectKind::Picture;
        case ValueType::MemoryBlock: return ObjectKind::MemoryBlock;
        case ValueType::IntegerArray: return ObjectKind::IntegerArray;
        // An empty answer sends the check in PackArguments to its rules for plain words instead of
        // an object lookup.
        default: return std::nullopt;
    }
}

}  // namespace

// Appends to `words` without clearing it, so the caller passes an empty vector. Problems are
// gathered rather than stopping at the first, one line each. A missing argument leaves no
// placeholder, so after a non-empty answer the words may be short or shifted and must not be used.
std::string SimHost::PackArguments(const Declaration& declaration, const Arg* instance, const std::vector<Arg>& args,
                                   std::vector<std::uintptr_t>& words) const {
    // Checks one argument against its declared type; an empty answer means it fits.
    auto check = [&](const Arg& arg, ValueType type) -> std::string {
        const Arg::Kind kind = arg.kind();
        if (const std::optional<ObjectKind> wanted = ObjectKindFor(type)) {
            if (kind == Arg::Kind::Nil) return {};
            // Integers, colors, booleans and raw words are refused here, before their value is
            // taken for an address. A string given for a picture gets past this line and is
            // refused by the comparison of object kinds below.
            if (kind != Arg::Kind::String && kind != Arg::Kind::Object) return ArgKindName(kind);
            const HostObject* object = objects_.Find(reinterpret_cast<const void*>(arg.word()));
            if (object == nullptr || object->kind() != *wanted) {
                return std::string("a pointer that is not a live host ") + ValueTypeName(type);
            }
            return {};
        }
        // An integer may stand for a color, but a color does not fit an integer parameter. A raw
        // word fits an integer, a color or a boolean.
        const bool fits = kind == Arg::Kind::Word || (type == ValueType::Integer && kind == Arg::Kind::Integer) ||
                          (type == ValueType::Color && (kind == Arg::Kind::Color || kind == Arg::Kind::Integer)) ||
                          (type == ValueType::Boolean && kind == Arg::Kind::Boolean);
        return fits ? std::string() : ArgKindName(kind);
    };
    std::string refusal;
    // The instance is the first word the method receives, so it must be pushed before the
    // arguments. It also counts towards kMaxCallWords, which leaves 15 words for the parameters.
    // Nil passes, as it does for the other object types.
    if (instance != nullptr) {
        const std::string wrong = check(*instance, ValueType::Picture);
        if (!wrong.empty()) refusal += "the instance is " + wrong + ", not a live picture\n";
        words.push_back(instance->word());
    }
    // Surplus arguments are only counted: the loop below runs over the parameters and never
    // reaches them.
    if (args.size() > declaration.parameters.size()) {
        refusal += std::to_string(args.size()) + " arguments for " + std::to_string(declaration.parameters.size()) +
                   " parameters\n";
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
            // The cast to uint32_t keeps a negative default from being sign-extended in a 64-bit
            // word: -1 becomes 0x00000000FFFFFFFF, the same word Arg makes from the integer -1.
            words.push_back(static_cast<std::uint32_t>(*parameter.defaultWord));
        } else {
            refusal += "argument " + std::to_string(i + 1) + " (" + parameter.name + ") is missing\n";
        }
    }
    // This counts the instance and the defaults too. CallWithWords answers 0 above the limit
    // without calling anything, which could not be told from a method that returned 0.
    if (words.size() > kMaxCallWords) refusal += "more arguments than the call thunk passes\n";
    return refusal;
}

}  // namespace testhost
