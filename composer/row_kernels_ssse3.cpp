// SSSE3 kernels: four pixels a block, a 24-bit block (12 bytes) widened to 32-bit pixels by a byte
// shuffle on loading and narrowed again on storing. Loads and stores touch exactly the block's bytes,
// so no kernel reaches past a row's last pixel; the last width % 4 pixels go through the plain kernel.
//
// The blends use SSSE3's multiply-add of unsigned by signed bytes: with k' = k - 128 and t' = t - 128
// (a flip of the top bit), w * k' + (255 - w) * t' = w * k + (255 - w) * t - 32640, at most 32640 in
// magnitude, so the 16-bit sum never saturates; adding 32640 back gives the exact numerator (at most
// 255 * 255), which is divided by 255 through exact_division.h's one-multiply form. One instruction forms both products and
// their sum for eight channels.
#include <tmmintrin.h>

#include <cstring>

#include "composer/exact_division.h"
#include "composer/row_kernel_list.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("ssse3")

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

// Bytes 0-2 of every 32-bit pixel: the fourth byte of a stored pixel is 0.
inline __m128i ColourBytes() { return _mm_set1_epi32(0x00FFFFFF); }
// The top bit of every byte: x ^ 0x80 is x - 128 as a signed byte.
inline __m128i TopBits() { return _mm_set1_epi8(static_cast<char>(0x80)); }

// (w * k + (255 - w) * t) / 255 in eight 16-bit lanes, from `weights`, the byte pairs (w, 255 - w), and
// `values`, the byte pairs (k - 128, t - 128).
inline __m128i BlendPairs(__m128i weights, __m128i values) {
    // The sum plus 32640 is the numerator; one more makes the division a single high-half multiply.
    const __m128i numeratorPlusOne = _mm_add_epi16(_mm_maddubs_epi16(weights, values), _mm_set1_epi16(32641));
    return _mm_mulhi_epu16(numeratorPlusOne, _mm_set1_epi16(static_cast<short>(kDivide255AfterOneMultiplier)));
}

// Four blended pixels from the pairs of their low and high halves; fourth bytes 0.
inline __m128i PackPixels(__m128i low, __m128i high) { return _mm_and_si128(_mm_packus_epi16(low, high), ColourBytes()); }

// Per byte (w * kept + (255 - w) * taken) / 255 for four pixels, each byte with its own weight.
inline __m128i MaskBlend4(__m128i weight, __m128i kept, __m128i taken) {
    const __m128i complement = _mm_xor_si128(weight, _mm_set1_epi8(-1));
    const __m128i k = _mm_xor_si128(kept, TopBits()), t = _mm_xor_si128(taken, TopBits());
    return PackPixels(BlendPairs(_mm_unpacklo_epi8(weight, complement), _mm_unpacklo_epi8(k, t)),
                      BlendPairs(_mm_unpackhi_epi8(weight, complement), _mm_unpackhi_epi8(k, t)));
}

// A colour's bytes C0 C1 C2 0 in every 32-bit lane.
inline __m128i ColourPattern(ChannelWeights colour) {
    return _mm_set1_epi32(static_cast<int>(colour.c[0] | colour.c[1] << 8 | colour.c[2] << 16));
}

// The weight pairs (C, 255 - C) of a constant colour, the same for the low and the high two pixels.
inline __m128i ConstantWeightPairs(ChannelWeights colour) {
    const __m128i weight = ColourPattern(colour);
    return _mm_unpacklo_epi8(weight, _mm_xor_si128(weight, _mm_set1_epi8(-1)));
}

// Per byte (C * kept + (255 - C) * taken) / 255 for four pixels with constant weight pairs.
inline __m128i ConstantBlend4(__m128i weightPairs, __m128i kept, __m128i taken) {
    const __m128i k = _mm_xor_si128(kept, TopBits()), t = _mm_xor_si128(taken, TopBits());
    return PackPixels(BlendPairs(weightPairs, _mm_unpacklo_epi8(k, t)), BlendPairs(weightPairs, _mm_unpackhi_epi8(k, t)));
}

// The weight pairs (G, 255 - G) of four pixels' grey levels G = (I0 + I1 + I2) / 3, for the low two
// pixels and the high two, one pair per channel.
struct GreyWeights {
    __m128i low;
    __m128i high;
};
inline GreyWeights GreyWeightPairs(__m128i image) {
    // I0 + I1 and I2 in 16-bit lanes (the fourth byte weighs 0), then their sum in each 32-bit lane.
    const __m128i pairSums = _mm_maddubs_epi16(image, _mm_set1_epi32(0x00010101));
    const __m128i sums = _mm_madd_epi16(pairSums, _mm_set1_epi16(1));
    // The sum / 3 in the low 16 bits of each 32-bit lane (the high half stays 0).
    const __m128i grey = _mm_srli_epi16(
        _mm_mulhi_epu16(sums, _mm_set1_epi16(static_cast<short>(kDivide3Multiplier))), kDivide3Shift - 16);
    // G + 256 * (255 - G) = 0xFF00 - 255 * G: the pair as one 16-bit value, repeated for each channel.
    const __m128i pair = _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(0xFF00)), _mm_mullo_epi16(grey, _mm_set1_epi16(255)));
    return {_mm_shuffle_epi8(pair, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)),
            _mm_shuffle_epi8(pair, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13))};
}

}  // namespace

template <int SourceBytes, int DestBytes>
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    const __m128i colourBytes = ColourBytes();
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
        Store4<DestBytes>(destination,
                          MaskBlend4(Load4<MaskBytes>(mask), Load4<DestBytes>(destination), Load4<ImageBytes>(image)));
        image += kBlockPixels * ImageBytes;
        mask += kBlockPixels * MaskBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::MaskRow<ImageBytes, MaskBytes, DestBytes>(image, mask, destination, width - x);
}

template <int ImageBytes, int DestBytes>
void ForeColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    // The taken bytes are the colour's: C - 128, the same for every pixel.
    const __m128i colourBiased = _mm_xor_si128(ColourPattern(colour), TopBits());
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        const GreyWeights weights = GreyWeightPairs(Load4<ImageBytes>(image));
        const __m128i kept = _mm_xor_si128(Load4<DestBytes>(destination), TopBits());
        Store4<DestBytes>(destination, PackPixels(BlendPairs(weights.low, _mm_unpacklo_epi8(kept, colourBiased)),
                                                  BlendPairs(weights.high, _mm_unpackhi_epi8(kept, colourBiased))));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    plain::ForeColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

template <int ImageBytes, int DestBytes>
void MaskColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m128i weightPairs = ConstantWeightPairs(colour);
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store4<DestBytes>(destination,
                          ConstantBlend4(weightPairs, Load4<DestBytes>(destination), Load4<ImageBytes>(image)));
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
