// The four functions behind ComposerPlugin's twelve declarations, in the calling form the host uses:
// pictures as object pointers (null for nil), Integer and color arguments as 32-bit values (a negative
// colour means none is given), a Boolean as a 32-bit slot whose low byte counts, a boolean result as
// int32 0 or 1. A Picture method gets its receiver first, as DestImage.
#pragma once

#include <cstdint>

namespace composer::methods {

std::int32_t CombinePictures(void* destImage, void* image, void* mask, std::int32_t destX, std::int32_t destY,
                             std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                             std::int32_t useColours, std::int32_t foreColour, std::int32_t maskColour);
// CombinePictures with MaskColour -1.
std::int32_t CombineWithoutMaskColour(void* destImage, void* image, void* mask, std::int32_t destX, std::int32_t destY,
                                      std::int32_t sourceX, std::int32_t sourceY, std::int32_t width,
                                      std::int32_t height, std::int32_t useColours, std::int32_t foreColour);
// CombinePictures with ForeColour and MaskColour -1.
std::int32_t CombineWithoutColours(void* destImage, void* image, void* mask, std::int32_t destX, std::int32_t destY,
                                   std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                                   std::int32_t useColours);
std::int32_t CopyPixelFast(void* destImage, void* source, std::int32_t destX, std::int32_t destY, std::int32_t sourceX,
                           std::int32_t sourceY, std::int32_t width, std::int32_t height);

}  // namespace composer::methods
