#include "texttools/bytes/basic_ops.h"

#include <algorithm>
#include <array>

namespace texttools {
namespace {

// For each byte value, one bit per ASCII-test mode that the byte passes.
constexpr std::uint8_t kSevenBit = 1 << 0;   // mode 0
constexpr std::uint8_t kPrintable = 1 << 1;  // mode 1
constexpr std::uint8_t kNoControl = 1 << 2;  // mode 2
constexpr int kAsciiModes = 3;

constexpr std::array<std::uint8_t, 256> kAsciiClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int byte = 0x00; byte <= 0x1F; ++byte) classes[byte] = kSevenBit;                            // control bytes
    for (int byte = 0x20; byte <= 0x7F; ++byte) classes[byte] = kSevenBit | kPrintable | kNoControl;  // 0x7F too
    for (int byte = 0x80; byte <= 0xFF; ++byte) classes[byte] = kNoControl;  // bytes of 8-bit text
    return classes;
}();

}  // namespace

bool IsAsciiText(ByteText text, std::int32_t mode) {
    if (text.size == 0 || mode < 0 || mode >= kAsciiModes) return false;
    const std::uint8_t required = static_cast<std::uint8_t>(1u << mode);
    return std::all_of(text.data, text.data + text.size,
                       [required](unsigned char byte) { return (kAsciiClasses[byte] & required) != 0; });
}

}  // namespace texttools
