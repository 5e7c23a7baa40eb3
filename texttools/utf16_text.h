// The UTF-16 code units of a converted host string as the coders read them.
#pragma once

#include <cstddef>
#include <cstring>

namespace texttools {

// `units` code units in the machine's (little-endian) order at `bytes`. A host string's text starts one
// byte into its storage, so the units may lie at any alignment: they are read with memcpy.
struct Utf16Text {
    const unsigned char* bytes;
    std::size_t units;

    char16_t operator[](std::size_t index) const {
        char16_t unit;
        std::memcpy(&unit, bytes + 2 * index, 2);
        return unit;
    }
};

constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace texttools
