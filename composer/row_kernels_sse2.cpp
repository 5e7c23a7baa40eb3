// SSE2 kernels for rows where every picture is 32-bit: four pixels per 16-byte block, unaligned loads
// and stores (GDI rows are only 4-byte aligned), the last width % 4 pixels through the plain kernel.
// Each block is loaded whole before it is stored.
#include <emmintrin.h>

#include "composer/row_kernel_list.h"
#include "composer/simd_blend.h"

namespace composer::sse2 {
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
