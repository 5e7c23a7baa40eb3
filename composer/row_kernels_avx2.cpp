// AVX2 kernels for the blends and the copies with a 32-bit side: the SSSE3 arithmetic (row_kernels_ssse3.cpp says why it is exact) on
// eight pixels a block, each 128-bit half holding four. The arithmetic works within the halves, so a
// half is laid out exactly as an SSSE3 block. A 24-bit block's 24 bytes are loaded and stored exactly,
// never a byte past them; the last width % 8 pixels go through the SSSE3 kernel.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "composer/exact_division.h"
#include "composer/row_kernel_list.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("avx2")

namespace composer::avx2 {
namespace {

constexpr std::int32_t kBlockPixels = 8;

template <int Bytes>
inline __m256i Load8(const std::uint8_t* p) {
    if constexpr (Bytes == 4) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    } else {
        // Bytes 0-15 in the low half and 8-23 in the high half: both loads stay inside the block. Each
        // half then spreads its four pixels (bytes 0-11 of the low half, 4-15 of the high) to 32 bits.
        const __m256i halves = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
        return _mm256_shuffle_epi8(halves, _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128,  //
                                                            4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128));
    }
}

// Stores eight 32-bit pixels as pixels of `Bytes` bytes: for 24 bits, exactly the block's 24 bytes.
template <int Bytes>
inline void Store8(std::uint8_t* p, __m256i pixels) {
    if constexpr (Bytes == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), pixels);
    } else {
        // Each half packs its pixels into its first 12 bytes; the 32-bit words are then put in order.
        const __m256i packed = _mm256_shuffle_epi8(
            pixels, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128,  //
                                     0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128));
        const __m256i ordered = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(ordered));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(ordered, 1));
    }
}

inline __m256i ColourBytes() { return _mm256_set1_epi32(0x00FFFFFF); }
inline __m256i TopBits() { return _mm256_set1_epi8(static_cast<char>(0x80)); }

// (w * k + (255 - w) * t) / 255 in sixteen 16-bit lanes from the byte pairs (w, 255 - w) and
// (k - 128, t - 128).
inline __m256i BlendPairs(__m256i weights, __m256i values) {
    const __m256i numeratorPlusOne =
        _mm256_add_epi16(_mm256_maddubs_epi16(weights, values), _mm256_set1_epi16(32641));
    return _mm256_mulhi_epu16(numeratorPlusOne,
                              _mm256_set1_epi16(static_cast<short>(kDivide255AfterOneMultiplier)));
}

inline __m256i PackPixels(__m256i low, __m256i high) {
    return _mm256_and_si256(_mm256_packus_epi16(low, high), ColourBytes());
}

inline __m256i MaskBlend8(__m256i weight, __m256i kept, __m256i taken) {
    const __m256i complement = _mm256_xor_si256(weight, _mm256_set1_epi8(-1));
    const __m256i k = _mm256_xor_si256(kept, TopBits()), t = _mm256_xor_si256(taken, TopBits());
    return PackPixels(BlendPairs(_mm256_unpacklo_epi8(weight, complement), _mm256_unpacklo_epi8(k, t)),
                      BlendPairs(_mm256_unpackhi_epi8(weight, complement), _mm256_unpackhi_epi8(k, t)));
}

inline __m256i ColourPattern(ChannelWeights colour) {
    return _mm256_set1_epi32(static_cast<int>(colour.c[0] | colour.c[1] << 8 | colour.c[2] << 16));
}

struct GreyWeights {
    __m256i low;
    __m256i high;
};
inline GreyWeights GreyWeightPairs(__m256i image) {
    const __m256i pairSums = _mm256_maddubs_epi16(image, _mm256_set1_epi32(0x00010101));
    const __m256i sums = _mm256_madd_epi16(pairSums, _mm256_set1_epi16(1));
    const __m256i grey = _mm256_srli_epi16(
        _mm256_mulhi_epu16(sums, _mm256_set1_epi16(static_cast<short>(kDivide3Multiplier))), kDivide3Shift - 16);
    const __m256i pair =
        _mm256_sub_epi16(_mm256_set1_epi16(static_cast<short>(0xFF00)), _mm256_mullo_epi16(grey, _mm256_set1_epi16(255)));
    const __m256i lowPixels = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,  //
                                               0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    const __m256i highPixels = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,  //
                                                8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    return {_mm256_shuffle_epi8(pair, lowPixels), _mm256_shuffle_epi8(pair, highPixels)};
}


}  // namespace

template <int SourceBytes, int DestBytes>
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store8<DestBytes>(destination, _mm256_and_si256(Load8<SourceBytes>(source), ColourBytes()));
        source += kBlockPixels * SourceBytes;
        destination += kBlockPixels * DestBytes;
    }
    if constexpr (SourceBytes == 4 && DestBytes == 4) {
        sse2::CopyRow32To32(source, destination, width - x);
    } else {
        ssse3::CopyRow<SourceBytes, DestBytes>(source, destination, width - x);
    }
}

template <int SourceBytes>
void StreamingCopyRowTo32(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    // A streaming store needs a 32-byte-aligned address: whole pixels reach one only from a 4-byte one.
    const auto misalignment = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(destination) & 31);
    if ((misalignment & 3) != 0) {
        CopyRow<SourceBytes, 4>(source, destination, width);
        return;
    }
    std::int32_t lead = ((32 - misalignment) & 31) / 4;
    if (lead > width) lead = width;
    CopyRow<SourceBytes, 4>(source, destination, lead);
    source += lead * SourceBytes;
    destination += lead * 4;
    std::int32_t x = lead;
    // Two blocks a step, both loaded before both are streamed: one whole cache line of destination a
    // step, which measured 15 % faster on 3840 x 2160 pictures than a block a step.
    for (; x + 2 * kBlockPixels <= width; x += 2 * kBlockPixels) {
        const __m256i first = _mm256_and_si256(Load8<SourceBytes>(source), ColourBytes());
        const __m256i second = _mm256_and_si256(Load8<SourceBytes>(source + kBlockPixels * SourceBytes), ColourBytes());
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), first);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + kBlockPixels * 4), second);
        source += 2 * kBlockPixels * SourceBytes;
        destination += 2 * kBlockPixels * 4;
    }
    if (x + kBlockPixels <= width) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination),
                            _mm256_and_si256(Load8<SourceBytes>(source), ColourBytes()));
        source += kBlockPixels * SourceBytes;
        destination += kBlockPixels * 4;
        x += kBlockPixels;
    }
    // Streamed stores are ordered before whatever follows, other threads' reads of the picture included.
    _mm_sfence();
    CopyRow<SourceBytes, 4>(source, destination, width - x);
}

// Pixels from `address` to the next 32-byte boundary of a row of 3-byte pixels: p with 3p = -address
// modulo 32, that is p = 11 * -address (3 * 11 = 33), at most 31.
inline std::int32_t PixelsTo32ByteBoundary24(const std::uint8_t* address) {
    return static_cast<std::int32_t>((11 * (32 - (reinterpret_cast<std::uintptr_t>(address) & 31))) & 31);
}

void StreamingCopyRow32To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    std::int32_t lead = PixelsTo32ByteBoundary24(destination);
    if (lead > width) lead = width;
    CopyRow<4, 3>(source, destination, lead);
    source += lead * 4;
    destination += lead * 3;
    std::int32_t x = lead;
    // 32 pixels a step, 96 bytes: each block of eight shrinks within its halves to 12 bytes a half (its
    // 32-bit words 0-2 and 4-6), and word permutes and blends lay the four blocks' 24 bytes end to end
    // as three aligned 32-byte stores.
    const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128,  //
                                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    const auto words = [](int a, int b, int c, int d, int e, int f, int g, int h) {
        return _mm256_setr_epi32(a, b, c, d, e, f, g, h);
    };
    for (; x + 4 * kBlockPixels <= width; x += 4 * kBlockPixels) {
        const __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source)), narrow);
        const __m256i b = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32)), narrow);
        const __m256i c = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 64)), narrow);
        const __m256i d = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 96)), narrow);
        // Output words: a0-a5 b0 b1 | b2-b5 c0-c3 | c4 c5 d0-d5, where a block's words 0-5 sit at 0 1 2 4 5 6.
        const __m256i first = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, words(0, 1, 2, 4, 5, 6, 0, 0)),
                                                 _mm256_permutevar8x32_epi32(b, words(0, 0, 0, 0, 0, 0, 0, 1)), 0xC0);
        const __m256i second = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(b, words(2, 4, 5, 6, 0, 0, 0, 0)),
                                                  _mm256_permutevar8x32_epi32(c, words(0, 0, 0, 0, 0, 1, 2, 4)), 0xF0);
        const __m256i third = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(c, words(5, 6, 0, 0, 0, 0, 0, 0)),
                                                 _mm256_permutevar8x32_epi32(d, words(0, 0, 0, 1, 2, 4, 5, 6)), 0xFC);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), first);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + 32), second);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + 64), third);
        source += 4 * kBlockPixels * 4;
        destination += 4 * kBlockPixels * 3;
    }
    _mm_sfence();
    CopyRow<4, 3>(source, destination, width - x);
}

void StreamingCopyRow24To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    // The row's bytes as they are. Each step loads its 64 bytes before it stores them, so a destination
    // at or before its source in the same row is copied correctly.
    std::size_t bytes = static_cast<std::size_t>(width) * 3;
    std::size_t lead = (32 - (reinterpret_cast<std::uintptr_t>(destination) & 31)) & 31;
    if (lead > bytes) lead = bytes;
    std::memmove(destination, source, lead);
    source += lead;
    destination += lead;
    bytes -= lead;
    for (; bytes >= 64; bytes -= 64) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), first);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + 32), second);
        source += 64;
        destination += 64;
    }
    _mm_sfence();
    std::memmove(destination, source, bytes);
}

namespace {

// How far ahead of its blocks the mask combine asks for each of its three inputs. The processor's own
// prefetching keeps up with one or two streams but falls behind on three read and one written; measured
// on 3840 x 2160 pictures, asking 256 pixels ahead makes the whole combine 7-10 % faster. A prefetch
// never faults, so asking past the end of a row or of its allocation is harmless.
constexpr std::int32_t kPrefetchPixels = 256;

template <int Bytes>
inline void Prefetch(const std::uint8_t* p) {
    _mm_prefetch(reinterpret_cast<const char*>(p + kPrefetchPixels * Bytes), _MM_HINT_T0);
}

template <int ImageBytes, int MaskBytes, int DestBytes>
inline void MaskBlock(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination) {
    Store8<DestBytes>(destination,
                      MaskBlend8(Load8<MaskBytes>(mask), Load8<DestBytes>(destination), Load8<ImageBytes>(image)));
}

}  // namespace

template <int ImageBytes, int MaskBytes, int DestBytes>
void MaskRow(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width) {
    // Two blocks a step: at most 64 bytes of each input, so one prefetch a step reaches every cache line.
    std::int32_t x = 0;
    for (; x + 2 * kBlockPixels <= width; x += 2 * kBlockPixels) {
        Prefetch<ImageBytes>(image);
        Prefetch<MaskBytes>(mask);
        Prefetch<DestBytes>(destination);
        MaskBlock<ImageBytes, MaskBytes, DestBytes>(image, mask, destination);
        MaskBlock<ImageBytes, MaskBytes, DestBytes>(image + kBlockPixels * ImageBytes, mask + kBlockPixels * MaskBytes,
                                                    destination + kBlockPixels * DestBytes);
        image += 2 * kBlockPixels * ImageBytes;
        mask += 2 * kBlockPixels * MaskBytes;
        destination += 2 * kBlockPixels * DestBytes;
    }
    if (x + kBlockPixels <= width) {
        MaskBlock<ImageBytes, MaskBytes, DestBytes>(image, mask, destination);
        image += kBlockPixels * ImageBytes;
        mask += kBlockPixels * MaskBytes;
        destination += kBlockPixels * DestBytes;
        x += kBlockPixels;
    }
    ssse3::MaskRow<ImageBytes, MaskBytes, DestBytes>(image, mask, destination, width - x);
}

template <int ImageBytes, int DestBytes>
void ForeColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m256i colourBiased = _mm256_xor_si256(ColourPattern(colour), TopBits());
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        const GreyWeights weights = GreyWeightPairs(Load8<ImageBytes>(image));
        const __m256i kept = _mm256_xor_si256(Load8<DestBytes>(destination), TopBits());
        Store8<DestBytes>(destination,
                          PackPixels(BlendPairs(weights.low, _mm256_unpacklo_epi8(kept, colourBiased)),
                                     BlendPairs(weights.high, _mm256_unpackhi_epi8(kept, colourBiased))));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    ssse3::ForeColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

template <int ImageBytes, int DestBytes>
void MaskColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m256i weight = ColourPattern(colour);
    const __m256i weightPairs = _mm256_unpacklo_epi8(weight, _mm256_xor_si256(weight, _mm256_set1_epi8(-1)));
    std::int32_t x = 0;
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        const __m256i kept = _mm256_xor_si256(Load8<DestBytes>(destination), TopBits());
        const __m256i taken = _mm256_xor_si256(Load8<ImageBytes>(image), TopBits());
        Store8<DestBytes>(destination, PackPixels(BlendPairs(weightPairs, _mm256_unpacklo_epi8(kept, taken)),
                                                  BlendPairs(weightPairs, _mm256_unpackhi_epi8(kept, taken))));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    ssse3::MaskColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

// The copies between depths, and every blend at every depth combination.
template void CopyRow<3, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void CopyRow<4, 3>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void CopyRow<4, 4>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void StreamingCopyRowTo32<3>(const std::uint8_t*, std::uint8_t*, std::int32_t);
template void StreamingCopyRowTo32<4>(const std::uint8_t*, std::uint8_t*, std::int32_t);
#define COMPOSER_AVX2_PAIR(a, b)                                                                           \
    template void ForeColourRow<a, b>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);  \
    template void MaskColourRow<a, b>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);  \
    template void MaskRow<a, 3, b>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t); \
    template void MaskRow<a, 4, b>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
COMPOSER_AVX2_PAIR(3, 3)
COMPOSER_AVX2_PAIR(3, 4)
COMPOSER_AVX2_PAIR(4, 3)
COMPOSER_AVX2_PAIR(4, 4)
#undef COMPOSER_AVX2_PAIR

}  // namespace composer::avx2

QZR_TARGET_END()
