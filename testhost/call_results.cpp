// A call's result, read by the declared type from the word the method left.
#include "testhost/sim_host.h"

namespace testhost {

// Fills the field of `result` that fits the declared type and returns the object for
// CheckAfterCall. Null is returned for numbers, for nil and for a refused pointer, so an object
// made during the call and returned under the wrong type is also reported there as never released.
const void* SimHost::DecodeResult(const Declaration& declaration, const Expect& expect, CallResult& result) {
    // Only the low half of a 64-bit result register counts for an int32, so the upper half is
    // dropped before the sign is applied: 0xFFFFFFFF reads as -1.
    const auto low32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(result.raw));
    switch (declaration.result) {
        case ValueType::None: return nullptr;
        case ValueType::Integer:
        case ValueType::Color: result.integer = low32; return nullptr;
        case ValueType::Boolean:
            // The value is still decoded after the report: 2 gives the integer 2 and the boolean
            // true.
            if (low32 != 0 && low32 != 1) Violation("boolean result " + std::to_string(low32) + " is neither 0 nor 1");
            result.integer = low32;
            result.boolean = low32 != 0;
            return nullptr;
        default: break;
    }
    // Nil is a valid result for object types, and an expected encoding is not asked of it.
    if (result.raw == 0) return nullptr;
    const void* returned = reinterpret_cast<const void*>(result.raw);
    const HostObject* object = objects_.Find(returned);
    const bool isString = declaration.result == ValueType::String;
    // Each type but string gets Picture here, so memory blocks and integer arrays need their own
    // tests below to be refused. ParseDeclaration does not produce either as a result type.
    const ObjectKind wanted = isString ? ObjectKind::String : ObjectKind::Picture;
    if (object == nullptr || object->kind() != wanted || declaration.result == ValueType::MemoryBlock ||
        declaration.result == ValueType::IntegerArray) {
        Violation("the result " + Address(returned) + " is not a live host " + ValueTypeName(declaration.result) +
                  (objects_.WasReleased(returned) ? " (it was released)" : ""));
        return nullptr;
    }
    // Reached only once the pointer is known to be a live object of the right kind, so a refused
    // pointer is not held.
    HoldForTest(*object);
    if (!isString) {
        result.object = const_cast<void*>(returned);
        return returned;
    }
    const auto* string = static_cast<const StringObject*>(object);
    result.string = reinterpret_cast<hostabi::HostString*>(result.raw);
    // A wrong tag is reported, but the string is still handed to the test, which can then examine
    // it.
    if (expect.encoding && string->encoding != *expect.encoding) {
        Violation("the result is tagged " + std::string(EncodingName(string->encoding)) + ", not " +
                  EncodingName(*expect.encoding) + ": " + string->Describe());
    }
    return returned;
}

}  // namespace testhost
