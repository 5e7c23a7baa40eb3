// SSE2 kernels for rows where every picture is 32-bit, the level every processor that runs the DLL
// has: four pixels per 16-byte block, unaligned loads and stores (GDI rows are only 4-byte aligned), the
// last width % 4 pixels through the plain kernel. Each block is loaded whole before it is stored. The
// blends work on 16-bit lanes: two products and a sum per channel, then the exact division by 255.
#include <emmintrin.h>

#include "composer/exact_division.h"
#include "composer/row_kernel_list.h"

namespace composer::sse2 {
namespace simd {
namespace {

// Bytes 0-2 of every 32-bit pixel: the fourth byte of a stored pixel is 0.
inline __m128i ColourBytesMask() { return _mm_set1_epi32(0x00FFFFFF); }

// x / 255 for every 16-bit lane x: (x * 0x8081) >> 23, the upper half of the product shifted by 7.
inline __m128i DivideBy255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(kDivide255Multiplier))),
                          kDivide255Shift - 16);
}

// x / 3 for every 16-bit lane x: (x * 0xAAAB) >> 17.
inline __m128i DivideBy3(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(kDivide3Multiplier))),
                          kDivide3Shift - 16);
}

// (weight * kept + complement * taken) / 255 per 16-bit lane, complement being 255 - weight. The sum
// is at most 255 * 255, so the low halves of the products add without loss.
inline __m128i Blend(__m128i weight, __m128i complement, __m128i kept, __m128i taken) {
    return DivideBy255(_mm_add_epi16(_mm_mullo_epi16(weight, kept), _mm_mullo_epi16(complement, taken)));
}

inline __m128i LowBytesToLanes(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i HighBytesToLanes(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
inline __m128i Complement(__m128i lanes) { return _mm_sub_epi16(_mm_set1_epi16(255), lanes); }

// Four 32-bit pixels through a per-channel mask: (M * D + (255 - M) * I) / 255. Fourth bytes of the
// result are 0.
inline __m128i MaskBlend4(__m128i image, __m128i mask, __m128i destination) {
    const __m128i maskLow = LowBytesToLanes(mask);
    const __m128i maskHigh = HighBytesToLanes(mask);
    const __m128i low = Blend(maskLow, Complement(maskLow), LowBytesToLanes(destination), LowBytesToLanes(image));
    const __m128i high = Blend(maskHigh, Complement(maskHigh), HighBytesToLanes(destination), HighBytesToLanes(image));
    return _mm_and_si128(_mm_packus_epi16(low, high), ColourBytesMask());
}

// A constant per-channel weight for two pixels in 16-bit lanes: C0 C1 C2 0, twice.
inline __m128i WeightLanes(ChannelWeights colour) {
    return _mm_setr_epi16(colour.c[0], colour.c[1], colour.c[2], 0, colour.c[0], colour.c[1], colour.c[2], 0);
}

// Four 32-bit pixels with constant weights: (C * D + (255 - C) * I) / 255.
inline __m128i MaskColourBlend4(__m128i image, __m128i destination, __m128i weight, __m128i complement) {
    const __m128i low = Blend(weight, complement, LowBytesToLanes(destination), LowBytesToLanes(image));
    const __m128i high = Blend(weight, complement, HighBytesToLanes(destination), HighBytesToLanes(image));
    return _mm_and_si128(_mm_packus_epi16(low, high), ColourBytesMask());
}

// The grey level (I0 + I1 + I2) / 3 of two pixels in 16-bit lanes, in lanes 0-2 of each pixel.
inline __m128i GreyLanes(__m128i pixels) {
    // Lanes b g r x: rotated to g r b x and r b g x, the three sums line up in lanes 0-2.
    const __m128i rotated1 =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 0, 2, 1)), _MM_SHUFFLE(3, 0, 2, 1));
    const __m128i rotated2 =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 1, 0, 2)), _MM_SHUFFLE(3, 1, 0, 2));
    return DivideBy3(_mm_add_epi16(_mm_add_epi16(pixels, rotated1), rotated2));
}

// Four 32-bit pixels painted with a colour through the image's grey level:
// (G * D + (255 - G) * C) / 255.
inline __m128i ForeColourBlend4(__m128i image, __m128i destination, __m128i colour) {
    const __m128i greyLow = GreyLanes(LowBytesToLanes(image));
    const __m128i greyHigh = GreyLanes(HighBytesToLanes(image));
    const __m128i low = Blend(greyLow, Complement(greyLow), LowBytesToLanes(destination), colour);
    const __m128i high = Blend(greyHigh, Complement(greyHigh), HighBytesToLanes(destination), colour);
    return _mm_and_si128(_mm_packus_epi16(low, high), ColourBytesMask());
}

}  // namespace
}  // namespace simd

namespace {

inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

constexpr std::int32_t kBlockPixels = 4;
constexpr int kBlockBytes = 16;

}  // namespace

void CopyRow32To32(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    const __m128i colourBytes = simd::ColourBytesMask();
    std::int32_t x = 0;
    // Two blocks a step while they last: both loads before both stores.
    for (; x + 2 * kBlockPixels <= width; x += 2 * kBlockPixels) {
        const __m128i first = Load(source);
        const __m128i second = Load(source + kBlockBytes);
        Store(destination, _mm_and_si128(first, colourBytes));
        Store(destination + kBlockBytes, _mm_and_si128(second, colourBytes));
        source += 2 * kBlockBytes;
        destination += 2 * kBlockBytes;
    }
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store(destination, _mm_and_si128(Load(source), colourBytes));
        source += kBlockBytes;
        destination += kBlockBytes;
    }
    plain::CopyRow<4, 4>(source, destination, width - x);
}

void MaskRow32(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store(destination, simd::MaskBlend4(Load(image), Load(mask), Load(destination)));
        image += kBlockBytes;
        mask += kBlockBytes;
        destination += kBlockBytes;
    }
    plain::MaskRow<4, 4, 4>(image, mask, destination, width - x);
}

void ForeColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m128i colourLanes = simd::WeightLanes(colour);
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store(destination, simd::ForeColourBlend4(Load(image), Load(destination), colourLanes));
        image += kBlockBytes;
        destination += kBlockBytes;
    }
    plain::ForeColourRow<4, 4>(image, destination, width - x, colour);
}

void MaskColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m128i weight = simd::WeightLanes(colour);
    const __m128i complement = simd::Complement(weight);
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store(destination, simd::MaskColourBlend4(Load(image), Load(destination), weight, complement));
        image += kBlockBytes;
        destination += kBlockBytes;
    }
    plain::MaskColourRow<4, 4>(image, destination, width - x, colour);
}

}  // namespace composer::sse2
