// The palettes of the grey conversions: what each grey level 0 to 255 becomes, built once per call
// before the pixel pass.
#pragma once

#include <cstdint>

#include "pixelmemory/kernels.h"

namespace pixelmemory {

// M × g / 256 with the fraction dropped, held to 0 to 255; exact for every 32-bit M (no wrap).
std::uint8_t ScaledLevel(std::int32_t multiplier, std::uint8_t grey);
// A host array element held to 0 to 255.
std::uint8_t HeldLevel(std::int32_t element);

// Red from `red`, green from `green` and blue from `blue`, each ScaledLevel of the grey level.
GreyPalette ScaledPalette(std::int32_t red, std::int32_t green, std::int32_t blue);
// Red, green and blue from three tables of 256 levels.
GreyPalette TablePalette(const std::uint8_t (&red)[256], const std::uint8_t (&green)[256],
                         const std::uint8_t (&blue)[256]);

}  // namespace pixelmemory
