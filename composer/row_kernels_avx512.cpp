// AVX-512 kernels for the rows where 64-byte registers pay: the all-32-bit blends, the 24/24/24 mask
// combine on its bytes, and the copies between 24 and 32 bits. The blends are the SSSE3 arithmetic
// (blend_vectors.h, row_kernels_ssse3.cpp says why it is exact) on sixteen pixels a block, each 128-bit
// lane holding four, laid out exactly as an SSSE3 block. At 256 x 256 in the caches the AVX2 forms
// are held back by the number of vector instructions, not by the caches; here each instruction does
// twice the pixels (the 32-bit copy, which AVX2 already runs at memcpy's rate, gains nothing). The
// pixels before the next 64-byte boundary (of the destination, or for the copy from 32 bits of the
// source) and the last ones go through the AVX2 kernels. The frame uses these kernels for rectangles
// in the caches only (row_kernels.h).
#include <immintrin.h>

#include <cstdint>

#include "composer/exact_division.h"
#include "composer/row_kernel_list.h"
#include "composer/row_kernels.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vbmi")

namespace composer::avx512 {
#define COMPOSER_BLEND_WITH_512_BITS
#include "composer/blend_vectors.h"  // in the level's namespace and region

namespace {

using W = blend::Lanes512;
constexpr std::int32_t kBlockPixels = 16;

inline __m512i Load64(const std::uint8_t* p) { return _mm512_loadu_si512(p); }
inline void Store64(std::uint8_t* p, __m512i bytes) { _mm512_storeu_si512(p, bytes); }

// Pixels from `address` to the next 64-byte boundary of a row of 4-byte pixels, at most 15; 0 when no
// whole number of pixels reaches one.
inline std::int32_t PixelsTo64ByteBoundary32(const std::uint8_t* address) {
    const auto misalignment = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(address) & 63);
    return (misalignment & 3) != 0 ? 0 : ((64 - misalignment) & 63) / 4;
}

// Pixels before a 32-bit row's next 64-byte boundary, in a row long enough to pay for them: those
// blocks are then kept within cache lines.
inline std::int32_t LeadPixels(const std::uint8_t* row, std::int32_t width) {
    return width >= 4 * kBlockPixels ? PixelsTo64ByteBoundary32(row) : 0;
}

// The byte indices that narrow 64 pixels (four 64-byte loads) into three 64-byte stores of 3-byte
// pixels: output `i` takes its bytes from loads i and i + 1 (an index's bit 6 picks the second), byte p
// of the 192 output bytes being byte p % 3 of pixel p / 3.
struct ByteIndices {
    std::uint8_t bytes[64];
};
constexpr ByteIndices NarrowingIndices(int output) {
    ByteIndices indices{};
    for (int p = 0; p < 64; ++p) {
        const int place = 64 * output + p;
        indices.bytes[p] = static_cast<std::uint8_t>(place / 3 * 4 + place % 3 - 64 * output);
    }
    return indices;
}
constexpr ByteIndices kNarrowing[3] = {NarrowingIndices(0), NarrowingIndices(1), NarrowingIndices(2)};
static_assert(kNarrowing[2].bytes[63] == 126 && kNarrowing[1].bytes[0] == 21,
              "each output's bytes lie in its two loads");

// The byte indices that widen 16 pixels of 3 bytes (the first 48 bytes of a vector) to 4 bytes; the
// fourth byte of each pixel is cleared by the permute's mask instead.
constexpr ByteIndices WideningIndices() {
    ByteIndices indices{};
    for (int p = 0; p < 64; ++p) indices.bytes[p] = static_cast<std::uint8_t>(p % 4 == 3 ? 0 : p / 4 * 3 + p % 4);
    return indices;
}
constexpr ByteIndices kWidening = WideningIndices();
constexpr __mmask64 kColourBytesOfPixels = 0x7777777777777777;  // bytes 0-2 of every 4
constexpr __mmask64 kFirst48Bytes = 0x0000FFFFFFFFFFFF;

}  // namespace

void CopyRow24To32(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    // From the destination's 64-byte boundary (its stores are the larger stream), four blocks a step,
    // every load before any store. The loads take exactly each block's 48 bytes: the mask keeps them
    // from touching (and faulting on) the bytes after the row.
    std::int32_t x = LeadPixels(destination, width);
    avx2::CopyRow<3, 4>(source, destination, x);
    source += x * 3;
    destination += x * 4;
    const __m512i widening = Load64(kWidening.bytes);
    const auto widen = [&](const std::uint8_t* p) {
        return _mm512_maskz_permutexvar_epi8(kColourBytesOfPixels, widening, _mm512_maskz_loadu_epi8(kFirst48Bytes, p));
    };
    for (; x + 4 * kBlockPixels <= width; x += 4 * kBlockPixels) {
        const __m512i a = widen(source), b = widen(source + 48), c = widen(source + 96), d = widen(source + 144);
        Store64(destination, a);
        Store64(destination + 64, b);
        Store64(destination + 128, c);
        Store64(destination + 192, d);
        source += 192;
        destination += 256;
    }
    avx2::CopyRow<3, 4>(source, destination, width - x);
}

void CopyRow32To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    // From the source's 64-byte boundary, so that no load straddles two cache lines; then 64 pixels a
    // step, every load before any store (a 32-bit source is never the 24-bit destination's memory), one
    // two-source byte permute per 64-byte output.
    std::int32_t x = LeadPixels(source, width);
    avx2::CopyRow<4, 3>(source, destination, x);
    source += x * 4;
    destination += x * 3;
    const __m512i first = Load64(kNarrowing[0].bytes), second = Load64(kNarrowing[1].bytes),
                  third = Load64(kNarrowing[2].bytes);
    for (; x + 64 <= width; x += 64) {
        const __m512i a = Load64(source), b = Load64(source + 64), c = Load64(source + 128), d = Load64(source + 192);
        Store64(destination, _mm512_permutex2var_epi8(a, first, b));
        Store64(destination + 64, _mm512_permutex2var_epi8(b, second, c));
        Store64(destination + 128, _mm512_permutex2var_epi8(c, third, d));
        source += 256;
        destination += 192;
    }
    avx2::CopyRow<4, 3>(source, destination, width - x);
}

void MaskRow32(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width) {
    // From the destination's 64-byte boundary (it is read and written), one block and one cache line of
    // each input a step. No prefetching: the rectangles these kernels get are in the caches already.
    std::int32_t x = LeadPixels(destination, width);
    avx2::MaskRow<4, 4, 4>(image, mask, destination, x);
    image += x * 4;
    mask += x * 4;
    destination += x * 4;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store64(destination, blend::MaskBlendPixels<W, 4>(Load64(mask), Load64(destination), Load64(image)));
        image += 64;
        mask += 64;
        destination += 64;
    }
    avx2::MaskRow<4, 4, 4>(image, mask, destination, width - x);
}

void MaskRow24Bytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination,
                    std::int32_t width) {
    if (width <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    // The rows' bytes: those before the destination's next 64-byte boundary and the last ones through
    // SSSE3's 16-byte blocks, 64 a step between.
    std::size_t i = bytes >= 256 ? (64 - (reinterpret_cast<std::uintptr_t>(destination) & 63)) & 63 : 0;
    ssse3::MaskBytes(image, mask, destination, i);
    for (; i + 64 <= bytes; i += 64) {
        Store64(destination + i,
                blend::MaskBlendBytes<W>(Load64(mask + i), Load64(destination + i), Load64(image + i)));
    }
    ssse3::MaskBytes(image + i, mask + i, destination + i, bytes - i);
}

void ForeColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m512i colourBiased = blend::Biased<W>(blend::ColourPattern<W>(colour));
    std::int32_t x = LeadPixels(destination, width);
    avx2::ForeColourRow<4, 4>(image, destination, x, colour);
    image += x * 4;
    destination += x * 4;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store64(destination, blend::ForeColourPixels<W>(Load64(image), Load64(destination), colourBiased));
        image += 64;
        destination += 64;
    }
    avx2::ForeColourRow<4, 4>(image, destination, width - x, colour);
}

void MaskColourRow32(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m512i weightPairs = blend::ConstantWeightPairs<W>(colour);
    std::int32_t x = LeadPixels(destination, width);
    avx2::MaskColourRow<4, 4>(image, destination, x, colour);
    image += x * 4;
    destination += x * 4;
    // Two blocks a step, both loaded before either is stored.
    for (; x + 2 * kBlockPixels <= width; x += 2 * kBlockPixels) {
        const __m512i first = blend::ConstantBlendPixels<W>(weightPairs, Load64(destination), Load64(image));
        const __m512i second = blend::ConstantBlendPixels<W>(weightPairs, Load64(destination + 64), Load64(image + 64));
        Store64(destination, first);
        Store64(destination + 64, second);
        image += 128;
        destination += 128;
    }
    avx2::MaskColourRow<4, 4>(image, destination, width - x, colour);
}

}  // namespace composer::avx512

QZR_TARGET_END()
