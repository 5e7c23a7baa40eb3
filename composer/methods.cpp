/*
 * Turns the host's flat argument lists into calls of the pixel operations and their bool into the
 * host's 0 or 1. The combines all run through CombinePictures, where ChooseVariant picks one
 * operation from which pictures are present, the size and the two colours; the shorter forms only
 * fill in absent colours. CopyPixelFast bypasses that choice. No state is kept between calls.
 */
#include "composer/methods.h"

#include "composer/compose.h"
#include "composer/variant.h"

namespace composer::methods {
namespace {

// Cannot collide with a plain colour: 0 to 0xFFFFFF stays non-negative as int32, white being
// 16777215.
constexpr std::int32_t kNoColour = -1;

// Six values of one type, matched to Placement by position: a swapped pair would still compile.
Placement PlacementOf(std::int32_t destX, std::int32_t destY, std::int32_t sourceX, std::int32_t sourceY,
                      std::int32_t width, std::int32_t height) {
    return {destX, destY, sourceX, sourceY, width, height};
}

}  // namespace

std::int32_t CombinePictures(void* destImage, void* image, void* mask, std::int32_t destX, std::int32_t destY,
                             std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                             std::int32_t useColours, std::int32_t foreColour, std::int32_t maskColour) {
    const Placement placement = PlacementOf(destX, destY, sourceX, sourceY, width, height);
    // Stays false when the variant is Refused, so the host then gets 0 with no picture operation
    // called.
    bool done = false;
    switch (ChooseVariant(
        {destImage != nullptr, image != nullptr, mask != nullptr, width, height, foreColour, maskColour})) {
        case Variant::Refused: break;
        case Variant::FastCopy: done = CopyPixels(destImage, image, placement); break;
        case Variant::MaskCombine: done = CombineThroughMask(destImage, image, mask, placement); break;
        case Variant::ForeColour: done = CombineForeColour(destImage, image, placement, ChannelsOf(foreColour)); break;
        case Variant::MaskColour:
            // The one place useColours is read; it goes on as the raw slot, since only its low
            // byte counts.
            done = CombineMaskColour(destImage, image, placement, MaskColourWeights(useColours, maskColour));
            break;
    }
    return done ? 1 : 0;
}

std::int32_t CombineWithoutMaskColour(void* destImage, void* image, void* mask, std::int32_t destX, std::int32_t destY,
                                      std::int32_t sourceX, std::int32_t sourceY, std::int32_t width,
                                      std::int32_t height, std::int32_t useColours, std::int32_t foreColour) {
    return CombinePictures(destImage, image, mask, destX, destY, sourceX, sourceY, width, height, useColours,
                           foreColour, kNoColour);
}

std::int32_t CombineWithoutColours(void* destImage, void* image, void* mask, std::int32_t destX, std::int32_t destY,
                                   std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                                   std::int32_t useColours) {
    return CombinePictures(destImage, image, mask, destX, destY, sourceX, sourceY, width, height, useColours, kNoColour,
                           kNoColour);
}

std::int32_t CopyPixelFast(void* destImage, void* source, std::int32_t destX, std::int32_t destY, std::int32_t sourceX,
                           std::int32_t sourceY, std::int32_t width, std::int32_t height) {
    // Nil pictures and any width or height reach CopyPixels as given, without ChooseVariant's
    // decision first.
    return CopyPixels(destImage, source, PlacementOf(destX, destY, sourceX, sourceY, width, height)) ? 1 : 0;
}

}  // namespace composer::methods
