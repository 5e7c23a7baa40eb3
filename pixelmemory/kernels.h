// Row kernels: each sees one run of pixels and nothing else (source, destination, pixel count), and
// touches exactly the bytes of those pixels, whatever the count and however the rows are aligned. The
// plain kernels are the reference, written as the pixel rules; the SIMD kernels of each instruction set
// share their signatures and take their place in the table of that set only where they pay
// (kernel_list.h).
//
// Picture pixels are 4 bytes: blue, green, red and a fourth byte, from the lowest address. Block pixels
// are in one of the layouts of layouts.h, or single bytes (grey levels, single channels) at a stride.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixelmemory/layouts.h"

namespace pixelmemory {

// Block pixels of one layout into picture pixels, fourth byte 0.
using UnpackRow = void(const std::uint8_t* block, std::uint8_t* picture, std::size_t count);
// Picture pixels into block pixels of one layout; `alpha` goes to the layout's alpha byte, if it has one.
using PackRow = void(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha);
// Consecutive grey levels into picture pixels: blue, green and red the level, fourth byte 0.
using GreyRow = void(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count);
// One channel of picture pixels (0 blue, 1 green, 2 red) into consecutive bytes.
using ChannelRow = void(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count);

// The 256 picture pixels that the grey levels 0 to 255 become.
struct GreyPalette {
    std::uint8_t pixels[256][4];
};

// Grey levels `stride` bytes apart (any stride, 0 and negative included) through a palette. Plain
// only: one table load per pixel is what every instruction set does here.
void GreyPaletteRow(const std::uint8_t* grey, std::ptrdiff_t stride, std::uint8_t* picture, std::size_t count,
                    const GreyPalette& palette);
// Grey levels `stride` bytes apart as they are (stride 1 goes to the table's GreyRow).
void GreyStridedRow(const std::uint8_t* grey, std::ptrdiff_t stride, std::uint8_t* picture, std::size_t count);
// One channel of picture pixels to bytes `stride` apart (stride 1 goes to the table's ChannelRow); the
// bytes between are not touched, and with stride 0 the last pixel's value remains.
void ChannelStridedRow(const std::uint8_t* picture, int channel, std::uint8_t* block, std::ptrdiff_t stride,
                       std::size_t count);

struct Kernels {
    UnpackRow* unpack[kLayoutCount];  // indexed by Layout; null for a layout that is not read from blocks
    PackRow* pack[kLayoutCount];      // indexed by Layout
    GreyRow* grey;
    ChannelRow* channel[3];  // blue, green, red
    bool streaming;          // some kernel stores past the caches: the pass ends with a fence
};

// The processor levels (host/cpu_level.h), in their order. AVX-512 has no kernels of its own here: its
// tables are AVX2's.
enum class InstructionSet { Plain, SSE2, SSSE3, AVX2, AVX512 };
inline constexpr InstructionSet kInstructionSets[] = {
    InstructionSet::Plain, InstructionSet::SSE2, InstructionSet::SSSE3, InstructionSet::AVX2, InstructionSet::AVX512};
const char* NameOf(InstructionSet set);

// How the SIMD kernels store: through the caches, or streaming past them. A result larger than the
// caches would otherwise be read into them before it is written (and push out what they hold); past
// that size the streaming kernels save that read.
enum class Stores { Cached, Streaming };
inline constexpr Stores kStores[] = {Stores::Cached, Stores::Streaming};
const char* NameOf(Stores stores);
// The smallest pass that streams, counted in the bytes it reads and writes together: past what the
// last-level cache holds of them, the result would be read in before it is written. Measured on
// pictures 3840 wide and 68 to 2160 rows tall, what decides it is the source and the result together,
// not the result alone: streaming pays from 20 MiB read and written on (a 4 MiB channel of a 16 MiB
// picture, a 12 MiB unpacked picture, 1.3 to 1.7 times faster) and is up to a fifth slower below
// 16 MiB, where the bytes are still in the cache from the pass before.
inline constexpr std::uint64_t kStreamingBytes = 16u << 20;
// Whether a pass over `pixels` pixels that reads and writes `bytesPerPixel` bytes per pixel together
// streams (computed without the product, which could wrap).
inline constexpr bool StreamsPass(std::uint64_t pixels, unsigned bytesPerPixel) {
    return bytesPerPixel != 0 && pixels >= (kStreamingBytes + bytesPerPixel - 1) / bytesPerPixel;
}

// The instruction set the kernels may use: the libraries' one processor level (host/cpu_level.h), found
// once and then read from a cached value.
InstructionSet DetectedInstructionSet();
// The kernels for `set`, constant tables: each layout's from the highest set up to `set` that has one.
// Only sets the processor supports may be used.
const Kernels& KernelsFor(InstructionSet set, Stores stores = Stores::Cached);
// The kernels of a call's pass (see StreamsPass): the detected set, streaming for a large pass. Read
// once per call, never per row.
inline const Kernels& KernelsForPass(std::uint64_t pixels, unsigned bytesPerPixel) {
    return KernelsFor(DetectedInstructionSet(),
                      StreamsPass(pixels, bytesPerPixel) ? Stores::Streaming : Stores::Cached);
}
// Orders the streaming stores of a pass before whatever comes after it (in this thread or another); only
// a pass of streaming kernels, SSE2 or above, needs it.
namespace sse2 {
void FenceStreamingStores();
}  // namespace sse2
using sse2::FenceStreamingStores;

}  // namespace pixelmemory
