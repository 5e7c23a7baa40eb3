/*
 * Words the reports about host objects and manages the memory of the table that finds them.
 * ReportDamage spells out which host-private parts of a string changed, using the formatting
 * helpers that other objects' reports share. ObjectRegistry::Rehash rebuilds the address table
 * when Add finds it too full, and the registry's destructor frees what is still live.
 */
#include "testhost/objects.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "testhost/text_encoding.h"

namespace testhost {
namespace {

std::string Hex(std::uintptr_t value) {
    // Room for "0x", two digits per byte and the terminating zero: 19 characters for a 64-bit
    // address.
    char buffer[2 + 2 * sizeof value + 1];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

// Released addresses are remembered to tell "released" from "never a host object" in reports; beyond
// this many the oldest knowledge is dropped rather than growing without bound in long benchmarks.
constexpr std::size_t kRememberedReleases = 1 << 16;

}  // namespace

std::string Address(const void* address) { return Hex(reinterpret_cast<std::uintptr_t>(address)); }

const char* ObjectKindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::String: return "string";
        case ObjectKind::Picture: return "picture";
        case ObjectKind::Graphics: return "graphics object";
        case ObjectKind::MemoryBlock: return "memory block";
        case ObjectKind::IntegerArray: return "integer array";
    }
    return "object";
}

StringObject::~StringObject() {
    // Storage without a mapping lies in the same allocation as the object and goes with it in
    // operator delete.
    if (mapping_.base != nullptr) os::Unmap(mapping_);
}

// Called once CheckIntegrity has found a difference. The two must test the same parts, or damage
// would be noticed without a line to report it.
void StringObject::ReportDamage(std::vector<std::string>& problems) const {
    const std::string who = "string " + Address(&record_);
    auto word = [&](const char* name, std::int64_t expected, std::int64_t found) {
        if (expected != found) {
            problems.push_back(who + ": " + name + " changed from " + Hex(static_cast<std::uintptr_t>(expected)) +
                               " to " + Hex(static_cast<std::uintptr_t>(found)));
        }
    };
    word("host-private word 0", kStringReservedWord0, record_.reserved0);
    word("host-private word 2", kStringReservedWord2, record_.reserved2);
    word("the storage pointer", reinterpret_cast<std::intptr_t>(storage_),
         reinterpret_cast<std::intptr_t>(record_.storage));
    word("the length", length_, record_.length);
    // Reads through the host's own `storage_`, since the pointer in the record may be what the
    // plug-in changed.
    word("storage byte 0 (before the text)", kStorageLeadByte, storage_[0]);
    word("the zero byte after the text", 0, storage_[TerminatorIndex()]);
}

std::string StringObject::Describe() const {
    return "string " + Address(&record_) + " " + QuoteBytes(text()) + " (" + EncodingName(encoding) + ", " +
           std::to_string(length_) + " bytes, " + Counted(references, "reference") + ")";
}

std::string QuoteBytes(std::string_view bytes, std::size_t shown) {
    std::string quoted = "\"";
    // `shown` counts input bytes, so the quoted text can be up to four times as long.
    for (std::size_t i = 0; i < bytes.size() && i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            quoted.push_back(static_cast<char>(byte));
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        }
    }
    quoted += bytes.size() > shown ? "\"..." : "\"";
    return quoted;
}

std::string Counted(std::int64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string HexBytes(std::string_view bytes) {
    std::string hex;
    for (char c : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        hex += digits;
    }
    return hex;
}

ObjectRegistry::~ObjectRegistry() {
    // The registry owns the live objects. The virtual destructor also selects StringObject's
    // operator delete, which matches its malloc.
    for (HostObject* object : live_) delete object;
}

void ObjectRegistry::Rehash() {
    const bool forgetReleased = released_ >= kRememberedReleases;
    // The 1 is for the address Add is about to insert. With 8 addresses in 16 slots, a ninth makes
    // `kept` 9 and the table 32 slots, so half stay free and every probe meets an empty slot.
    const std::size_t kept = live_.size() + (forgetReleased ? 0 : released_) + 1;
    unsigned bits = 4;
    while ((std::size_t{1} << bits) < 2 * kept) ++bits;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::size_t{1} << bits));
    // Home shifts by this, so it must match the new size before any slot is placed.
    capacityBits_ = bits;
    released_ = 0;
    for (const Slot& slot : old) {
        if (slot.handle == nullptr || (slot.object == nullptr && forgetReleased)) continue;
        std::size_t i = Home(slot.handle);
        while (slots_[i].handle != nullptr) i = (i + 1) & (slots_.size() - 1);
        // Copied whole: `live_` is untouched, so the slot's `liveIndex` still holds.
        slots_[i] = slot;
        if (slot.object == nullptr) ++released_;
    }
}

}  // namespace testhost
