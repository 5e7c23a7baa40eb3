// What a test hands the simulated host and what it gets back: the host's options, the arguments of a
// call and the outcome of a call or a load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/abi.h"
#include "testhost/declaration.h"

namespace testhost {

class PluginLibrary;

struct Options {
    // String storage, picture pixels and memory blocks end at a no-access page (after their canary or
    // guard bytes), so that reading past them faults. Slow: benchmarks switch it off.
    bool guardPages = true;
    // Snapshot the objects around every call and report what changed. Benchmarks may switch it off.
    bool checkCalls = true;
};

enum class ResolverMode {
    AllServices,                // every service the host offers, less the withheld ones
    OnlyRegisterPluginVersion,  // null for every other name
    NoServices,                 // null for every name, RegisterPluginVersion included
};

// One argument of a call: the value and what it claims to be, checked against the declared type.
class Arg {
  public:
    enum class Kind { Nil, String, Integer, Color, Boolean, Word, Object };

    Arg(std::nullptr_t) : kind_(Kind::Nil) {}
    Arg(hostabi::HostString* string) : kind_(string != nullptr ? Kind::String : Kind::Nil), word_(Bits(string)) {}
    Arg(std::int32_t value) : kind_(Kind::Integer), word_(static_cast<std::uint32_t>(value)) {}
    // An integer given by its 32 bits, e.g. an encoding code.
    Arg(std::uint32_t value) : kind_(Kind::Integer), word_(value) {}
    Arg(bool value) : kind_(Kind::Boolean), word_(value ? 1 : 0) {}
    static Arg Color(std::uint32_t value) { return Arg(Kind::Color, value); }
    // A raw 32-bit word for an integer, color or boolean parameter, e.g. 0x100, a false boolean.
    static Arg Word(std::uint32_t value) { return Arg(Kind::Word, value); }
    // A picture, memory block or array of the host (null is nil).
    static Arg Object(void* object) { return Arg(object != nullptr ? Kind::Object : Kind::Nil, Bits(object)); }

    Kind kind() const { return kind_; }
    std::uintptr_t word() const { return word_; }

  private:
    Arg(Kind kind, std::uintptr_t word) : kind_(kind), word_(word) {}
    static std::uintptr_t Bits(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
    Kind kind_;
    std::uintptr_t word_ = 0;
};

// What the test requires of a call's result beyond the checks every call gets.
struct Expect {
    std::optional<std::uint32_t> encoding;  // the tag a non-nil string result must carry
};

// What a plug-in did, in order, with description locks and references during one checked call: the
// order in which it gives back what it took, which the counts after the call cannot show.
struct LockEvent {
    enum class Kind { DescriptionLocked, DescriptionUnlocked, ReferenceTaken, ReferenceReleased };
    Kind kind;
    const void* object;
    bool operator==(const LockEvent&) const = default;
};

struct CallResult {
    bool called = false;  // false when the call was refused (no such method, wrong arguments)
    bool clean = false;   // called and nothing to report
    std::string report;   // one line per violation or refusal
    ValueType type = ValueType::None;
    std::int32_t integer = 0;  // integer and color results, and a boolean's 0 or 1
    bool boolean = false;
    hostabi::HostString* string = nullptr;  // a live host string held by the test, or nil
    void* object = nullptr;                 // a live picture result held by the test, or nil
    std::uintptr_t raw = 0;                 // the result register as the method left it
    std::vector<LockEvent> lockEvents;      // a checked call's (Options::checkCalls), in order
};

struct LoadResult {
    bool loaded = false;  // the library was loaded and REALPluginMain ran
    bool clean = false;   // loaded and nothing to report
    std::string report;
    const PluginLibrary* library = nullptr;
};

}  // namespace testhost
