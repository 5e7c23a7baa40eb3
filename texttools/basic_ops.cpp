#include "texttools/basic_ops.h"

#include <algorithm>
#include <array>

#include "texttools/byte_kernels.h"

namespace texttools {
namespace {

// For each byte value, one bit per ASCII-test mode that the byte passes.
constexpr std::uint8_t kSevenBit = 1 << 0;   // mode 0
constexpr std::uint8_t kPrintable = 1 << 1;  // mode 1
constexpr std::uint8_t kNoControl = 1 << 2;  // mode 2
constexpr int kAsciiModes = 3;

constexpr std::array<std::uint8_t, 256> kAsciiClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int byte = 0x00; byte <= 0x1F; ++byte) classes[byte] = kSevenBit;  // control bytes
    for (int byte = 0x20; byte <= 0x7F; ++byte) classes[byte] = kSevenBit | kPrintable | kNoControl;  // 0x7F too
    for (int byte = 0x80; byte <= 0xFF; ++byte) classes[byte] = kNoControl;  // bytes of 8-bit text
    return classes;
}();

}  // namespace

int CompareBytes(ByteText a, ByteText b) {
    const std::size_t common = std::min(a.size, b.size);
    // The library's own kernel rather than memcmp: in the DLL memcmp is the C runtime's, whose speed
    // varies from one Windows to the next.
#if defined(QZR_HAVE_AVX2_KERNELS)
    const int order = UseAvx2() ? avx2::Compare(a.data, b.data, common) : QZR_KERNEL(Compare)(a.data, b.data, common);
#else
    const int order = QZR_KERNEL(Compare)(a.data, b.data, common);
#endif
    if (order != 0) return order;
    if (a.size == b.size) return 0;
    return a.size < b.size ? -1 : 1;
}

bool IsAsciiText(ByteText text, std::int32_t mode) {
    if (text.size == 0 || mode < 0 || mode >= kAsciiModes) return false;
    const std::uint8_t required = static_cast<std::uint8_t>(1u << mode);
    return std::all_of(text.data, text.data + text.size,
                       [required](unsigned char byte) { return (kAsciiClasses[byte] & required) != 0; });
}

}  // namespace texttools
