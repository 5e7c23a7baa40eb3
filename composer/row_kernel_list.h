// Every row kernel by instruction set, for the tables in row_kernels.cpp and for the SIMD kernels'
// tails. The templates take the bytes per pixel (3 or 4) of each picture and are instantiated in their
// own translation unit only: a SIMD file sees these declarations, never the plain bodies, so no copy of
// a plain kernel is ever compiled for a higher instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "composer/row_kernels.h"

namespace composer {

// The four kernel templates of an instruction set, declared alike in each namespace below.
#define COMPOSER_DECLARE_ROW_KERNELS                                                                                  \
    template <int SourceBytes, int DestBytes>                                                                         \
    void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);                          \
    template <int ImageBytes, int MaskBytes, int DestBytes>                                                           \
    void MaskRow(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width); \
    template <int ImageBytes, int DestBytes>                                                                          \
    void ForeColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width,                      \
                       ChannelWeights colour);                                                                        \
    template <int ImageBytes, int DestBytes>                                                                          \
    void MaskColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width,                      \
                       ChannelWeights colour);

namespace plain {
COMPOSER_DECLARE_ROW_KERNELS
// 24-bit to 24-bit: the row's bytes as they are, through memmove.
void CopyRow24To24Bytes(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
// The mask rule on `bytes` consecutive bytes of each row, every byte a colour byte: the 24/24/24 mask
// combine's rows taken as bytes (and the SIMD forms' tails).
void MaskBytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::size_t bytes);
}  // namespace plain

// All-32-bit kernels: SSE2, which every processor that runs the DLL has.
namespace sse2 {
void CopyRow32To32(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
void MaskRow32(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width);
void ForeColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour);
void MaskColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour);
}  // namespace sse2

// Every blend, and the copies between depths: SSSE3's byte shuffle moves pixels between three and four
// bytes, and its multiply-add of bytes forms a blend's two products at once.
namespace ssse3 {
COMPOSER_DECLARE_ROW_KERNELS
// The 24/24/24 mask combine on the rows' bytes, 16 a block: one blend per byte, no widening.
void MaskBytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::size_t bytes);
void MaskRow24Bytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width);
}  // namespace ssse3

// The same again, eight pixels a block, for processors with AVX2; the tails run through SSSE3's.
namespace avx2 {
COMPOSER_DECLARE_ROW_KERNELS
// The 24-bit copy as the rows' bytes, through the caches.
void CopyRow24To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
// The 24/24/24 mask combine on the rows' bytes, 32 a block.
void MaskRow24Bytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width);
// Into 32-bit rows with stores that bypass the caches, the rows' 32-byte-aligned middle at least.
template <int SourceBytes>
void StreamingCopyRowTo32(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
// Into 24-bit rows the same way.
void StreamingCopyRow32To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
void StreamingCopyRow24To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
}  // namespace avx2

// 64-byte blocks where they pay, for processors with AVX-512 (host/cpu_level.h); the first and last
// pixels of a row run through AVX2's.
namespace avx512 {
void CopyRow24To32(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
void CopyRow32To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width);
void MaskRow32(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width);
void MaskRow24Bytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width);
void ForeColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour);
void MaskColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour);
}  // namespace avx512

#undef COMPOSER_DECLARE_ROW_KERNELS

}  // namespace composer
