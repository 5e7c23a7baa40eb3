#include "pixelmemory/grey_palette.h"

#include <algorithm>

namespace pixelmemory {

std::uint8_t ScaledLevel(std::int32_t multiplier, std::uint8_t grey) {
    // In 64 bits: a multiplier beyond ±2^23 would leave 32 bits at the top levels; held to the range, it
    // gives 255 (or 0) as the smaller multipliers of its sign do. Division truncates toward zero.
    const std::int64_t value = std::int64_t{multiplier} * grey / 256;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

std::uint8_t HeldLevel(std::int32_t element) { return static_cast<std::uint8_t>(std::clamp(element, 0, 255)); }

GreyPalette ScaledPalette(std::int32_t red, std::int32_t green, std::int32_t blue) {
    GreyPalette palette{};
    for (int g = 0; g < 256; ++g) {
        const auto level = static_cast<std::uint8_t>(g);
        palette.pixels[g][0] = ScaledLevel(blue, level);
        palette.pixels[g][1] = ScaledLevel(green, level);
        palette.pixels[g][2] = ScaledLevel(red, level);
        palette.pixels[g][3] = 0;
    }
    return palette;
}

GreyPalette TablePalette(const std::uint8_t (&red)[256], const std::uint8_t (&green)[256],
                         const std::uint8_t (&blue)[256]) {
    GreyPalette palette{};
    for (int g = 0; g < 256; ++g) {
        palette.pixels[g][0] = blue[g];
        palette.pixels[g][1] = green[g];
        palette.pixels[g][2] = red[g];
        palette.pixels[g][3] = 0;
    }
    return palette;
}

}  // namespace pixelmemory
