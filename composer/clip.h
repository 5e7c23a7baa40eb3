// Fitting a requested rectangle into the source and destination pictures.
#pragma once

#include <cstdint>

namespace composer {

// Source pixel (sourceX + i, sourceY + j) goes to destination pixel (destX + i, destY + j) for
// 0 <= i < width and 0 <= j < height. The fields are 64-bit so that arguments anywhere in the 32-bit
// range shift and cut without wrapping; after a successful clip every field fits in 32 bits.
struct Placement {
    std::int64_t destX;
    std::int64_t destY;
    std::int64_t sourceX;
    std::int64_t sourceY;
    std::int64_t width;
    std::int64_t height;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// Cuts off the part of the rectangle that lies before the first or beyond the last column or row of
// either picture, moving source and destination starts together so that each destination pixel keeps
// its source pixel. True when something is left; then every pixel addressed lies inside both pictures.
bool ClipRectangle(Placement& placement, std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t destWidth,
                   std::int32_t destHeight);

}  // namespace composer
