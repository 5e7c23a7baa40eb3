// The four compositions of ComposerPlugin on host pictures, each run by one frame: lock the source (and
// the mask), then the destination; clip; check; walk the rows with the kernel that the depths select;
// unlock in reverse order. A false result leaves the destination unchanged, and every lock and
// reference taken is given back on every path.
#pragma once

#include <cstdint>

#include "composer/clip.h"
#include "composer/row_kernels.h"

namespace composer {

// The colour bytes of each source pixel into the destination.
bool CopyPixels(void* destination, void* source, Placement placement);
// Per channel D = (M * D + (255 - M) * I) / 255; the mask must have the image's size.
bool CombineThroughMask(void* destination, void* image, void* mask, Placement placement);
// Per channel D = (G * D + (255 - G) * C) / 255 with G the image pixel's grey level.
bool CombineForeColour(void* destination, void* image, Placement placement, ChannelWeights colour);
// Per channel D = (C * D + (255 - C) * I) / 255.
bool CombineMaskColour(void* destination, void* image, Placement placement, ChannelWeights colour);

}  // namespace composer
