// Which of the four compositions a combine call runs, decided from its arguments alone.
#pragma once

#include <cstdint>

#include "composer/row_kernels.h"

namespace composer {

enum class Variant {
    Refused,      // no destination or image, or an empty rectangle: false, nothing touched
    FastCopy,     // no mask and no colour
    MaskCombine,  // a mask picture; the colours and UseColours play no part
    ForeColour,   // no mask, ForeColour >= 0, MaskColour < 0
    MaskColour,   // no mask, MaskColour >= 0; ForeColour plays no part
};

struct CombineChoice {
    bool destinationGiven;
    bool imageGiven;
    bool maskGiven;
    std::int32_t width;
    std::int32_t height;
    std::int32_t foreColour;  // negative: no colour given
    std::int32_t maskColour;  // negative: no colour given
};

Variant ChooseVariant(const CombineChoice& choice);

// A host Boolean argument: a 32-bit slot that is true when its low byte is non-zero (0x100 is false).
constexpr bool HostBoolean(std::int32_t slot) { return (slot & 0xFF) != 0; }

// The three channel values of a colour: bits 0-7 for byte 0 (blue), 8-15 for byte 1 (green), 16-23
// for byte 2 (red); bits 24-31 are ignored.
constexpr ChannelWeights ChannelsOf(std::int32_t colour) {
    const auto bits = static_cast<std::uint32_t>(colour);
    return {{static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>((bits >> 8) & 0xFF),
             static_cast<std::uint8_t>((bits >> 16) & 0xFF)}};
}

// The weights of the mask-colour combine: the colour's channels, or all 0 (a plain copy of the image's
// colour bytes) when UseColours is false.
constexpr ChannelWeights MaskColourWeights(std::int32_t useColoursSlot, std::int32_t maskColour) {
    return HostBoolean(useColoursSlot) ? ChannelsOf(maskColour) : ChannelWeights{{0, 0, 0}};
}

}  // namespace composer
