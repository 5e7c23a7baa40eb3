// Whole-image passes over plain memory: one kernel per call, stepped over the picture's rows by their
// own stride, while the block side runs straight on from one row into the next. The callers have
// checked every block byte a pass touches (block_span.h) and hand over a picture of positive size whose
// rows hold 4 × width bytes each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixelmemory/kernels.h"
#include "pixelmemory/layouts.h"

namespace pixelmemory {

// The rows of a locked 32-bit picture.
struct PictureRows {
    std::uint8_t* bits;       // row 0
    std::ptrdiff_t rowBytes;  // from one row's start to the next
    std::int32_t width;
    std::int32_t height;
};

// Block pixels of `layout` (RGB through BGRA), packed from `block` on, into the picture.
void UnpackImage(const Kernels& kernels, Layout layout, const std::uint8_t* block, const PictureRows& picture);
// Grey levels `stride` bytes apart from `grey` on, through `palette` or, without one, as they are.
void GreyImage(const Kernels& kernels, const std::uint8_t* grey, std::ptrdiff_t stride, const GreyPalette* palette,
               const PictureRows& picture);
// The picture into block pixels of `layout`, packed from `block` on.
void PackImage(const Kernels& kernels, Layout layout, const PictureRows& picture, std::uint8_t* block,
               std::uint8_t alpha);
// One channel of the picture (0 blue, 1 green, 2 red) into bytes `stride` apart from `block` on.
void ChannelImage(const Kernels& kernels, int channel, const PictureRows& picture, std::uint8_t* block,
                  std::ptrdiff_t stride);

}  // namespace pixelmemory
