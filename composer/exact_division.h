// The two divisions of the pixel rules, by 255 and by 3 with the remainder discarded, as a multiply and
// a shift. The forms are exact over every value a 16-bit lane can hold (the blend numerators reach
// 255 * 255 and the grey-level sums 3 * 255), which the static_asserts below prove at compile time;
// the SIMD kernels use the same constants through a high-half multiply of 16-bit lanes
// (mulhi(x, 0x8081) >> 7 and mulhi(x, 0xAAAB) >> 1).
#pragma once

#include <cstdint>

namespace composer {

inline constexpr std::uint32_t kDivide255Multiplier = 0x8081;  // ceil(2^23 / 255)
inline constexpr int kDivide255Shift = 23;
inline constexpr std::uint32_t kDivide3Multiplier = 0xAAAB;  // ceil(2^17 / 3)
inline constexpr int kDivide3Shift = 17;

constexpr std::uint32_t DivideBy255(std::uint32_t x) { return (x * kDivide255Multiplier) >> kDivide255Shift; }
constexpr std::uint32_t DivideBy3(std::uint32_t x) { return (x * kDivide3Multiplier) >> kDivide3Shift; }

// True when `fast` equals plain division by `divisor` for every x from 0 to 65535.
constexpr bool ExactOverSixteenBits(std::uint32_t (*fast)(std::uint32_t), std::uint32_t divisor) {
    for (std::uint32_t x = 0; x <= 0xFFFF; ++x) {
        if (fast(x) != x / divisor) return false;
    }
    return true;
}

static_assert(ExactOverSixteenBits(DivideBy255, 255), "x * 0x8081 >> 23 is x / 255 for every 16-bit x");
static_assert(ExactOverSixteenBits(DivideBy3, 3), "x * 0xAAAB >> 17 is x / 3 for every 16-bit x");

}  // namespace composer
