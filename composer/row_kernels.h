// Row kernels of the four pixel rules: each sees one row of each picture and a pixel count, nothing
// else. Pixels are named by their bytes in memory order, lowest address first: a 32-bit pixel is blue,
// green, red and a fourth byte, a 24-bit pixel blue, green, red. Every kernel reads only bytes 0-2 of
// its input pixels, writes bytes 0-2 of each destination pixel and, in a 32-bit destination, sets the
// fourth byte to 0; it touches no byte before the first or after the last pixel of its rows.
//
// The plain kernels are the pixel rules as written, integer division discarding the remainder; the
// SIMD kernels are proven equal to them. Within one pixel a kernel reads its inputs before it writes,
// and a block kernel loads a whole block before storing it, so a destination that starts at or before
// its source in the same memory is walked correctly left to right (the frame handles the other case).
#pragma once

#include <cstdint>

#include "host/cpu_level.h"

namespace composer {

// The layouts a locked picture can have, as table indices.
enum Depth : int { kDepth24 = 0, kDepth32 = 1 };
constexpr int kDepthCount = 2;
constexpr Depth DepthOf(std::int32_t bytesPerPixel) { return bytesPerPixel == 4 ? kDepth32 : kDepth24; }
constexpr int BytesPerPixel(Depth depth) { return depth == kDepth32 ? 4 : 3; }

// A constant weight per channel: c[0] for byte 0 (blue), c[1] for byte 1, c[2] for byte 2.
struct ChannelWeights {
    std::uint8_t c[3];
};

// destination = source, colour bytes only.
using CopyRow = void(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
// Per channel: D = (M * D + (255 - M) * I) / 255, with M the mask byte and I the image byte.
using MaskRow = void(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination,
                     std::int32_t width);
// Fore colour, per channel: D = (G * D + (255 - G) * C) / 255 with G = (I0 + I1 + I2) / 3.
// Mask colour, per channel: D = (C * D + (255 - C) * I) / 255.
using ColourRow = void(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour);

// One kernel per pixel rule and depth combination.
struct RowKernels {
    CopyRow* copy[kDepthCount][kDepthCount];  // [source][destination]
    // Copies for rectangles far larger than the caches: stores that bypass them, so that the
    // destination is not read in first. Tables below AVX2 hold the ordinary copies here.
    CopyRow* streamingCopy[kDepthCount][kDepthCount];      // [source][destination]
    MaskRow* mask[kDepthCount][kDepthCount][kDepthCount];  // [image][mask][destination]
    ColourRow* foreColour[kDepthCount][kDepthCount];       // [image][destination]
    ColourRow* maskColour[kDepthCount][kDepthCount];       // [image][destination]
};

// Instruction-set levels with kernels of their own, each including the ones before it: the libraries'
// one processor level.
using SimdLevel = host::CpuLevel;

// Destination bytes from which the frame copies through streamingCopy: beyond what the caches of
// current processors hold, where stores that bypass them save reading the destination in.
inline constexpr std::int64_t kStreamingCopyBytes = std::int64_t{8} << 20;

// Destination bytes below which a rectangle is composed by AVX-512's kernels where the processor has
// them. They pay while the pictures are in the caches (at 256 x 256 the blends take 0.6 of AVX2's
// time); past them the loops wait on memory, and there AVX-512's 64-byte loads fall behind AVX2's,
// more so where the rows are not 64-byte aligned (the mask combine on three 32 MiB pictures: 2.6 to
// 3.6 ms against 2.3). With three pictures of 2 MiB the work still fits the caches of current
// processors; larger rectangles take the AVX2 table.
inline constexpr std::int64_t kAvx512LargestBytes = std::int64_t{2} << 20;

// The complete table of plain kernels.
const RowKernels& PlainKernels();
// The kernels for `level`: the plain table with the SIMD kernels of that level and the levels below it
// put in where they pay. A level above host::UsableCpuLevel() must not be run; the frame reads that once
// per call.
const RowKernels& KernelsFor(SimdLevel level);
// The kernels for a rectangle of `destinationBytes` at `level`: KernelsFor(level), but AVX2's for a
// rectangle of kAvx512LargestBytes or more.
const RowKernels& KernelsForRectangle(SimdLevel level, std::int64_t destinationBytes);

}  // namespace composer
