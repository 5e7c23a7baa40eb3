// The two divisions of the pixel rules, by 255 and by 3 with the remainder discarded, as a multiply and
// a shift. The forms are exact over every value a 16-bit lane can hold (the blend numerators reach
// 255 * 255 and the grey-level sums 3 * 255), which the static_asserts below prove at compile time;
// the SIMD kernels use the same constants through a high-half multiply of 16-bit lanes
// (mulhi(x, 0x8081) >> 7 and mulhi(x, 0xAAAB) >> 1). Where a kernel adds a constant to its numerators
// anyway, it divides by 255 with one high-half multiply and no shift: (x + 1) * 257 >> 16, exact for
// every x up to 65534.
#pragma once

#include <cstdint>

namespace composer {

inline constexpr std::uint32_t kDivide255Multiplier = 0x8081;  // ceil(2^23 / 255)
inline constexpr int kDivide255Shift = 23;
inline constexpr std::uint32_t kDivide3Multiplier = 0xAAAB;  // ceil(2^17 / 3)
inline constexpr int kDivide3Shift = 17;

constexpr std::uint32_t DivideBy255(std::uint32_t x) { return (x * kDivide255Multiplier) >> kDivide255Shift; }
inline constexpr std::uint32_t kDivide255AfterOneMultiplier = 257;
constexpr std::uint32_t DivideBy255AfterOne(std::uint32_t x) { return ((x + 1) * kDivide255AfterOneMultiplier) >> 16; }
constexpr std::uint32_t DivideBy3(std::uint32_t x) { return (x * kDivide3Multiplier) >> kDivide3Shift; }
// A grey-level sum (at most 3 * 255) times ceil(2^16 / 3) fits a 32-bit lane, whose upper half is then
// the sum / 3: one multiply-add of 16-bit lanes forms the sum and the quotient at once.
inline constexpr std::uint32_t kDivide3HighMultiplier = 21846;  // ceil(2^16 / 3)
constexpr std::uint32_t DivideBy3High(std::uint32_t x) { return (x * kDivide3HighMultiplier) >> 16; }

// True when `fast` equals plain division by `divisor` for every x from 0 to `last`.
constexpr bool ExactOverSixteenBits(std::uint32_t (*fast)(std::uint32_t), std::uint32_t divisor,
                                    std::uint32_t last = 0xFFFF) {
    for (std::uint32_t x = 0; x <= last; ++x) {
        if (fast(x) != x / divisor) return false;
    }
    return true;
}

static_assert(ExactOverSixteenBits(DivideBy255, 255), "x * 0x8081 >> 23 is x / 255 for every 16-bit x");
static_assert(ExactOverSixteenBits(DivideBy255AfterOne, 255, 0xFFFE),
              "(x + 1) * 257 >> 16 is x / 255 for every x whose x + 1 fits in 16 bits");
static_assert(ExactOverSixteenBits(DivideBy3, 3), "x * 0xAAAB >> 17 is x / 3 for every 16-bit x");
static_assert(ExactOverSixteenBits(DivideBy3High, 3, 3 * 255), "x * 21846 >> 16 is x / 3 for every grey-level sum");

}  // namespace composer
