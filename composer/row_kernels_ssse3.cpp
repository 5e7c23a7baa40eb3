// SSSE3 kernels for rows with a 24-bit picture among them: four pixels a block, a 24-bit block (12
// bytes) widened to 32-bit pixels by a byte shuffle on loading and narrowed again on storing, the
// blend arithmetic shared with the SSE2 kernels. Loads and stores touch exactly the block's bytes, so
// no kernel reaches past a row's last pixel; the last width % 4 pixels go through the plain kernel.
#include <tmmintrin.h>

#include <cstring>

#include "composer/row_kernel_list.h"
#include "composer/simd_blend.h"

namespace composer::ssse3 {
namespace {

constexpr std::int32_t kBlockPixels = 4;

// 12 bytes b g r b g r ... spread to b g r 0 for each of four pixels, and back.
inline __m128i WidenShuffle() { return _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128); }
inline __m128i NarrowShuffle() { return _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128); }

// Four pixels of `Bytes` bytes each as four 32-bit pixels; the fourth bytes are 0 when widened from 24
// bits and as stored otherwise (the kernels never let them reach a result).
template <int Bytes>
inline __m128i Load4(const std::uint8_t* p) {
    if constexpr (Bytes == 4) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        std::int32_t last;
        std::memcpy(&last, p + 8, sizeof last);
        const __m128i packed = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                                  _mm_cvtsi32_si128(last));
        return _mm_shuffle_epi8(packed, WidenShuffle());
    }
}

// Stores four 32-bit pixels whose fourth bytes are 0 as pixels of `Bytes` bytes.
template <int Bytes>
inline void Store4(std::uint8_t* p, __m128i pixels) {
    if constexpr (Bytes == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pixels);
    } else {
        const __m128i packed = _mm_shuffle_epi8(pixels, NarrowShuffle());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
        const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
        std::memcpy(p + 8, &last, sizeof last);
    }
}

}  // namespace

template <int SourceBytes, int DestBytes>
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    const __m128i colourBytes = simd::ColourBytesMask();
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination, _mm_and_si128(Load4<SourceBytes>(source), colourBytes));
        source += kBlockPixels * SourceBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::CopyRow<SourceBytes, DestBytes>(source, destination, width - x);
}

template <int ImageBytes, int MaskBytes, int DestBytes>
void MaskRow(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination, simd::MaskBlend4(Load4<ImageBytes>(image), Load4<MaskBytes>(mask),
                                                        Load4<DestBytes>(destination)));
        image += kBlockPixels * ImageBytes;
        mask += kBlockPixels * MaskBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::MaskRow<ImageBytes, MaskBytes, DestBytes>(image, mask, destination, width - x);
}

template <int ImageBytes, int DestBytes>
void ForeColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m128i colourLanes = simd::WeightLanes(colour);
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination,
                          simd::ForeColourBlend4(Load4<ImageBytes>(image), Load4<DestBytes>(destination), colourLanes));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::ForeColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

template <int ImageBytes, int DestBytes>
void MaskColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m128i weight = simd::WeightLanes(colour);
    const __m128i complement = simd::Complement(weight);
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination, simd::MaskColourBlend4(Load4<ImageBytes>(image), Load4<DestBytes>(destination),
                                                              weight, complement));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::MaskColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

// Every combination with a 24-bit picture in it; the all-32-bit ones are SSE2's.
template void CopyRow<3, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void CopyRow<4, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 3, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 3, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 4, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 4, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<4, 3, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<4, 3, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<4, 4, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void ForeColourRow<3, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void ForeColourRow<3, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void ForeColourRow<4, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void MaskColourRow<3, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void MaskColourRow<3, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void MaskColourRow<4, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);

}  // namespace composer::ssse3
