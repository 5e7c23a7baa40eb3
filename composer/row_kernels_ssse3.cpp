// SSSE3 kernels: four pixels a block, a 24-bit block (12 bytes) widened to 32-bit pixels by a byte
// shuffle on loading and narrowed again on storing. Loads and stores touch exactly the block's bytes,
// so no kernel reaches past a row's last pixel; the last width % 4 pixels go through the plain kernel.
//
// The blends (blend_vectors.h, shared with AVX2) use SSSE3's multiply-add of unsigned by signed bytes: with k' = k - 128 and t' = t - 128
// (a flip of the top bit), w * k' + (255 - w) * t' = w * k + (255 - w) * t - 32640, at most 32640 in
// magnitude, so the 16-bit sum never saturates; adding 32640 back gives the exact numerator (at most
// 255 * 255), which is divided by 255 through exact_division.h's one-multiply form. One instruction forms
// both products and their sum for eight channels.
#include <tmmintrin.h>

#include <cstring>

#include "composer/exact_division.h"
#include "composer/row_kernel_list.h"
#include "composer/row_kernels.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("ssse3")

namespace composer::ssse3 {
#include "composer/blend_vectors.h"  // in the level's namespace and region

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
        const __m128i packed =
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(last));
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

using W = blend::Lanes128;

}  // namespace

// The mask combine of three 24-bit rows: every byte of the rows is a colour byte, so the rule runs on
// the rows' bytes as they lie, 16 a block, with no widening to 32-bit pixels and back.
void MaskBytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i weight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
        const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + i));
        const __m128i taken = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i), blend::MaskBlendBytes<W>(weight, kept, taken));
    }
    plain::MaskBytes(image + i, mask + i, destination + i, bytes - i);
}

void MaskRow24Bytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination,
                    std::int32_t width) {
    if (width > 0) MaskBytes(image, mask, destination, static_cast<std::size_t>(width) * 3);
}

template <int SourceBytes, int DestBytes>
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        // A 24-bit side needs no mask: widening sets the fourth bytes to 0, narrowing drops them.
        __m128i pixels = Load4<SourceBytes>(source);
        if constexpr (SourceBytes == 4 && DestBytes == 4) pixels = _mm_and_si128(pixels, blend::ColourBytes<W>());
        Store4<DestBytes>(destination, pixels);
        source += kBlockPixels * SourceBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::CopyRow<SourceBytes, DestBytes>(source, destination, width - x);
}

template <int ImageBytes, int MaskBytes, int DestBytes>
void MaskRow(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination,
                          blend::MaskBlendPixels<W, DestBytes>(Load4<MaskBytes>(mask), Load4<DestBytes>(destination),
                                                               Load4<ImageBytes>(image)));
        image += kBlockPixels * ImageBytes;
        mask += kBlockPixels * MaskBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::MaskRow<ImageBytes, MaskBytes, DestBytes>(image, mask, destination, width - x);
}

template <int ImageBytes, int DestBytes>
void ForeColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    // The taken bytes are the colour's: C - 128, the same for every pixel.
    const __m128i colourBiased = blend::Biased<W>(blend::ColourPattern<W>(colour));
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination, blend::ForeColourPixels<W>(Load4<ImageBytes>(image),
                                                                  Load4<DestBytes>(destination), colourBiased));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::ForeColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

template <int ImageBytes, int DestBytes>
void MaskColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m128i weightPairs = blend::ConstantWeightPairs<W>(colour);
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination, blend::ConstantBlendPixels<W>(weightPairs, Load4<DestBytes>(destination),
                                                                     Load4<ImageBytes>(image)));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::MaskColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

// Every combination but the all-32-bit copy, which is SSE2's.
template void CopyRow<3, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void CopyRow<4, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 3, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 3, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 4, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<3, 4, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<4, 3, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<4, 3, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<4, 4, 3>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void MaskRow<4, 4, 4>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
template void ForeColourRow<3, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void ForeColourRow<3, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void ForeColourRow<4, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void ForeColourRow<4, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void MaskColourRow<3, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void MaskColourRow<3, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void MaskColourRow<4, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);
template void MaskColourRow<4, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);

}  // namespace composer::ssse3

QZR_TARGET_END()
