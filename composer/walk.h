// Walking a clipped rectangle row by row, for any row operation: the pointer arithmetic of each
// picture's own stride and pixel size, and the order that keeps a picture that is both read and
// written correct.
//
// When an input (the image or the mask) is the destination's own memory, the result is as if the whole
// source rectangle were read before any pixel is written, as memmove gives: rows are walked bottom to
// top when the source lies above the destination, and a row that moves right onto itself is done from
// its right end in chunks, each chunk of input copied aside before the kernel runs. Row kernels walk
// left to right and load before they store, which is right in every other case.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "composer/clip.h"

namespace composer {

// One picture's rows as locked: row y starts at bits + y * rowBytes.
struct PixelRows {
    std::uint8_t* bits;
    std::int32_t rowBytes;
    std::int32_t bytesPerPixel;
};

// Pixels of input staged per chunk of a row that moves right onto itself.
inline constexpr std::int32_t kStagedPixels = 256;

// Calls rowOperation(image, mask, destination, width) for every row of the clipped `placement`: image
// and mask start at (sourceX, sourceY + j), the destination at (destX, destY + j). `mask` may be null,
// and the operation then gets a null mask.
template <typename RowOperation>
void WalkRectangle(const PixelRows& destination, const PixelRows& image, const PixelRows* mask,
                   const Placement& placement, RowOperation&& rowOperation) {
    const auto at = [](const PixelRows& rows, std::int64_t x, std::int64_t y) {
        return rows.bits + static_cast<std::ptrdiff_t>(y) * rows.rowBytes +
               static_cast<std::ptrdiff_t>(x) * rows.bytesPerPixel;
    };
    const bool imageAliased = image.bits == destination.bits;
    const bool maskAliased = mask != nullptr && mask->bits == destination.bits;
    const bool aliased = imageAliased || maskAliased;
    const bool bottomUp = aliased && placement.sourceY < placement.destY;
    const bool rightToLeft = aliased && placement.sourceY == placement.destY && placement.sourceX < placement.destX;
    const auto width = static_cast<std::int32_t>(placement.width);

    // Rows with nothing between them (every picture's row as long as the rectangle's, which only a
    // rectangle of whole rows gives) are one row to the kernels, as long as they are walked top to bottom
    // and left to right: one call and one tail for many rows, which a small picture's rows cannot
    // amortise each on their own. A run stays within a 32-bit pixel count.
    const auto rowsTouch = [width](const PixelRows& rows) {
        return static_cast<std::int64_t>(rows.rowBytes) == std::int64_t{width} * rows.bytesPerPixel;
    };
    if (width > 0 && !bottomUp && !rightToLeft && rowsTouch(image) && rowsTouch(destination) &&
        (mask == nullptr || rowsTouch(*mask))) {
        const std::int64_t rowsPerRun = std::min<std::int64_t>(placement.height, INT32_MAX / width);
        for (std::int64_t j = 0; j < placement.height; j += rowsPerRun) {
            const std::int64_t rows = std::min(rowsPerRun, placement.height - j);
            rowOperation(at(image, placement.sourceX, placement.sourceY + j),
                         mask != nullptr ? at(*mask, placement.sourceX, placement.sourceY + j) : nullptr,
                         at(destination, placement.destX, placement.destY + j),
                         static_cast<std::int32_t>(rows * width));
        }
        return;
    }

    for (std::int64_t step = 0; step < placement.height; ++step) {
        const std::int64_t j = bottomUp ? placement.height - 1 - step : step;
        const std::uint8_t* imageRow = at(image, placement.sourceX, placement.sourceY + j);
        const std::uint8_t* maskRow = mask != nullptr ? at(*mask, placement.sourceX, placement.sourceY + j) : nullptr;
        std::uint8_t* destinationRow = at(destination, placement.destX, placement.destY + j);
        if (!rightToLeft) {
            rowOperation(imageRow, maskRow, destinationRow, width);
            continue;
        }
        // Chunks from the right end: the input of a chunk lies left of every destination byte written
        // before it, and the copy aside keeps the chunk's own writes from reaching its input.
        alignas(16) std::uint8_t stagedImage[kStagedPixels * 4];
        alignas(16) std::uint8_t stagedMask[kStagedPixels * 4];
        for (std::int32_t end = width; end > 0;) {
            const std::int32_t count = end < kStagedPixels ? end : kStagedPixels;
            const std::int32_t start = end - count;
            const std::uint8_t* chunkImage = imageRow + static_cast<std::ptrdiff_t>(start) * image.bytesPerPixel;
            if (imageAliased) {
                std::memcpy(stagedImage, chunkImage, static_cast<std::size_t>(count) * image.bytesPerPixel);
                chunkImage = stagedImage;
            }
            const std::uint8_t* chunkMask = nullptr;
            if (mask != nullptr) {
                chunkMask = maskRow + static_cast<std::ptrdiff_t>(start) * mask->bytesPerPixel;
                if (maskAliased) {
                    std::memcpy(stagedMask, chunkMask, static_cast<std::size_t>(count) * mask->bytesPerPixel);
                    chunkMask = stagedMask;
                }
            }
            rowOperation(chunkImage, chunkMask,
                         destinationRow + static_cast<std::ptrdiff_t>(start) * destination.bytesPerPixel, count);
            end = start;
        }
    }
}

}  // namespace composer
