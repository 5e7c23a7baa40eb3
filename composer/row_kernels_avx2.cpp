// AVX2 kernels for the blends and the copies with a 32-bit side: the SSSE3 arithmetic (blend_vectors.h,
// row_kernels_ssse3.cpp says why it is exact) on eight pixels a block, each 128-bit half holding four.
// The arithmetic works within the halves, so a half is laid out exactly as an SSSE3 block. A 24-bit block's 24 bytes are loaded and stored exactly,
// never a byte past them; the last width % 8 pixels go through the SSSE3 kernel.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "composer/exact_division.h"
#include "composer/row_kernel_list.h"
#include "composer/row_kernels.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("avx2")

namespace composer::avx2 {
#define COMPOSER_BLEND_WITH_256_BITS
#include "composer/blend_vectors.h"  // in the level's namespace and region

namespace {

constexpr std::int32_t kBlockPixels = 8;

template <int Bytes>
inline __m256i Load8(const std::uint8_t* p) {
    if constexpr (Bytes == 4) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    } else {
        // Bytes 0-15 in the low half and 8-23 in the high half: both loads stay inside the block. Each
        // half then spreads its four pixels (bytes 0-11 of the low half, 4-15 of the high) to 32 bits.
        const __m256i halves =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
        return _mm256_shuffle_epi8(halves,
                                   _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128,  //
                                                    4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128));
    }
}

// Eight 32-bit pixels as 3-byte pixels in the low 24 bytes, bytes 24-31 zero: each half packs its pixels
// into its first 12 bytes, and the 32-bit words are then put in order.
inline __m256i Narrow8(__m256i pixels) {
    const __m256i packed =
        _mm256_shuffle_epi8(pixels, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128,  //
                                                     0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128));
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

// Stores eight 32-bit pixels as pixels of `Bytes` bytes: for 24 bits, exactly the block's 24 bytes.
template <int Bytes>
inline void Store8(std::uint8_t* p, __m256i pixels) {
    if constexpr (Bytes == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), pixels);
    } else {
        const __m256i ordered = Narrow8(pixels);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(ordered));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(ordered, 1));
    }
}

// 32 pixels, 96 bytes: each block of eight shrinks within its halves to 12 bytes a half (its 32-bit
// words 0-2 and 4-6), one word permute a block moves its words to where the three 32-byte outputs want
// them, and a blend of two neighbours makes each output.
struct Narrowed32 {
    __m256i bytes[3];
};
inline Narrowed32 Narrow32(const std::uint8_t* source) {
    const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128,  //
                                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128);
    const auto block = [&](int i, __m256i words) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32 * i));
        return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, narrow), words);
    };
    // A block's 24 bytes are its words 0 1 2 4 5 6 (w0-w5 below). The outputs are a0-a5 b0 b1 |
    // b2-b5 c0-c3 | c4 c5 d0-d5: b's and c's words serve two outputs from one permute.
    const __m256i a = block(0, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0));
    const __m256i b = block(1, _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 1));
    const __m256i c = block(2, _mm256_setr_epi32(5, 6, 0, 0, 0, 1, 2, 4));
    const __m256i d = block(3, _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6));
    return {{_mm256_blend_epi32(a, b, 0xC0), _mm256_blend_epi32(b, c, 0xF0), _mm256_blend_epi32(c, d, 0xFC)}};
}

using W = blend::Lanes256;

// Eight pixels of `Bytes` bytes as 32-bit pixels with fourth bytes 0, as a copy into 32 bits stores
// them: widening from 24 bits gives the 0 already, a 32-bit source needs it masked.
template <int Bytes>
inline __m256i Load8Cleared(const std::uint8_t* p) {
    if constexpr (Bytes == 4) {
        return _mm256_and_si256(Load8<4>(p), blend::ColourBytes<W>());
    } else {
        return Load8<Bytes>(p);
    }
}

}  // namespace

// Pixels from `address` to the next 32-byte boundary of a row of 4-byte pixels, at most 7; 0 when no
// whole number of pixels reaches one.
inline std::int32_t PixelsTo32ByteBoundary32(const std::uint8_t* address) {
    const auto misalignment = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(address) & 31);
    return (misalignment & 3) != 0 ? 0 : ((32 - misalignment) & 31) / 4;
}

// Pixels from `address` to the next 32-byte boundary of a row of 3-byte pixels: p with 3p = -address
// modulo 32, that is p = 11 * -address (3 * 11 = 33), at most 31.
inline std::int32_t PixelsTo32ByteBoundary24(const std::uint8_t* address) {
    return static_cast<std::int32_t>((11 * (32 - (reinterpret_cast<std::uintptr_t>(address) & 31))) & 31);
}

// Eight 3-byte pixels as 32-bit pixels with fourth bytes 0, from one 32-byte load of which the last 8
// bytes are not used: the caller leaves at least that much row after the block.
inline __m256i Widen8Reading32(const std::uint8_t* p) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Words 0-3 (bytes 0-15) to the low half and 3-6 (bytes 12-27) to the high one: each half's pixels
    // are then its bytes 0-11, spread alike.
    const __m256i halves = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
    return _mm256_shuffle_epi8(halves,
                               _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128,  //
                                                0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128));
}

template <int SourceBytes, int DestBytes>
void CopyRow(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    std::int32_t x = 0;
    // A load or store that straddles two cache lines costs two; on rows in the caches that is most of
    // the difference between this loop and memcpy. So the pixels before a 32-byte boundary go one at a
    // time (each read before it is written, which keeps a destination at or before its source right):
    // from 32 bits the source's boundary, which measured faster than the destination's when the two
    // cannot both be aligned; into 32 bits from 24 the destination's, whose stores are the larger stream.
    if constexpr (SourceBytes == 4) {
        if (width >= 4 * kBlockPixels) {
            for (const std::int32_t lead = PixelsTo32ByteBoundary32(source); x < lead; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, source, 4);
                pixel &= 0x00FFFFFF;
                std::memcpy(destination, &pixel, DestBytes);
                source += 4;
                destination += DestBytes;
            }
        }
    }
    if constexpr (SourceBytes == 3 && DestBytes == 4) {
        if (width >= 4 * kBlockPixels) {
            x = PixelsTo32ByteBoundary32(destination);
            ssse3::CopyRow<3, 4>(source, destination, x);
            source += x * 3;
            destination += x * 4;
        }
        // Two blocks a step, each from one 32-byte load, while three pixels (9 bytes) or more follow the
        // step: the second load then ends inside the row.
        for (; x + 2 * kBlockPixels + 3 <= width; x += 2 * kBlockPixels) {
            const __m256i first = Widen8Reading32(source);
            const __m256i second = Widen8Reading32(source + kBlockPixels * 3);
            Store8<4>(destination, first);
            Store8<4>(destination + kBlockPixels * 4, second);
            source += 2 * kBlockPixels * 3;
            destination += 2 * kBlockPixels * 4;
        }
    }
    if constexpr (SourceBytes == 4 && DestBytes == 4) {
        // Four blocks a step, all loaded before any is stored, then two: at 256 x 256 four a step kept
        // within 3 % of memcpy at every relative alignment of the two rows, two a step came within 15 %.
        for (; x + 4 * kBlockPixels <= width; x += 4 * kBlockPixels) {
            const __m256i a = Load8Cleared<4>(source), b = Load8Cleared<4>(source + 32);
            const __m256i c = Load8Cleared<4>(source + 64), d = Load8Cleared<4>(source + 96);
            Store8<4>(destination, a);
            Store8<4>(destination + 32, b);
            Store8<4>(destination + 64, c);
            Store8<4>(destination + 96, d);
            source += 4 * kBlockPixels * 4;
            destination += 4 * kBlockPixels * 4;
        }
        for (; x + 2 * kBlockPixels <= width; x += 2 * kBlockPixels) {
            const __m256i first = Load8Cleared<4>(source);
            const __m256i second = Load8Cleared<4>(source + kBlockPixels * 4);
            Store8<4>(destination, first);
            Store8<4>(destination + kBlockPixels * 4, second);
            source += 2 * kBlockPixels * 4;
            destination += 2 * kBlockPixels * 4;
        }
    }
    if constexpr (DestBytes == 3) {
        // 32 pixels a step into three whole 32-byte stores, then, while 11 pixels or more are left, a
        // block stores all 32 bytes: its 24 and 8 that the next block overwrites, one store where the
        // exact 24 take two. Only a copy writes its destination without reading it, and a 32-bit source
        // is never the 24-bit destination's memory.
        for (; x + 4 * kBlockPixels <= width; x += 4 * kBlockPixels) {
            const Narrowed32 narrowed = Narrow32(source);
            for (int i = 0; i < 3; ++i) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 32 * i), narrowed.bytes[i]);
            }
            source += 4 * kBlockPixels * 4;
            destination += 4 * kBlockPixels * 3;
        }
        for (; x + kBlockPixels + 3 <= width; x += kBlockPixels) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination), Narrow8(Load8<SourceBytes>(source)));
            source += kBlockPixels * SourceBytes;
            destination += kBlockPixels * DestBytes;
        }
    }
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        // Narrowing to 24 bits drops the fourth bytes: only a 32-bit destination needs them cleared.
        if constexpr (DestBytes == 4) {
            Store8<4>(destination, Load8Cleared<SourceBytes>(source));
        } else {
            Store8<3>(destination, Load8<SourceBytes>(source));
        }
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
        const __m256i first = Load8Cleared<SourceBytes>(source);
        const __m256i second = Load8Cleared<SourceBytes>(source + kBlockPixels * SourceBytes);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), first);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + kBlockPixels * 4), second);
        source += 2 * kBlockPixels * SourceBytes;
        destination += 2 * kBlockPixels * 4;
    }
    if (x + kBlockPixels <= width) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(destination), Load8Cleared<SourceBytes>(source));
        source += kBlockPixels * SourceBytes;
        destination += kBlockPixels * 4;
        x += kBlockPixels;
    }
    // Streamed stores are ordered before whatever follows, other threads' reads of the picture included.
    _mm_sfence();
    CopyRow<SourceBytes, 4>(source, destination, width - x);
}

void StreamingCopyRow32To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    std::int32_t lead = PixelsTo32ByteBoundary24(destination);
    if (lead > width) lead = width;
    CopyRow<4, 3>(source, destination, lead);
    source += lead * 4;
    destination += lead * 3;
    std::int32_t x = lead;
    for (; x + 4 * kBlockPixels <= width; x += 4 * kBlockPixels) {
        const Narrowed32 narrowed = Narrow32(source);
        for (int i = 0; i < 3; ++i)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(destination + 32 * i), narrowed.bytes[i]);
        source += 4 * kBlockPixels * 4;
        destination += 4 * kBlockPixels * 3;
    }
    _mm_sfence();
    CopyRow<4, 3>(source, destination, width - x);
}

namespace {

// Fewer than 32 bytes from `source` to `destination`, in pieces of 16, 8, 4, 2 and 1 bytes, each read
// before it is written, from the first byte on: right for a destination at or before its source.
inline void CopyPiecesBelow32(const std::uint8_t*& source, std::uint8_t*& destination, std::size_t bytes) {
    const auto piece = [&](std::size_t size) {
        std::uint8_t staged[16];
        std::memcpy(staged, source, size);
        std::memcpy(destination, staged, size);
        source += size;
        destination += size;
    };
    if ((bytes & 16) != 0) piece(16);
    if ((bytes & 8) != 0) piece(8);
    if ((bytes & 4) != 0) piece(4);
    if ((bytes & 2) != 0) piece(2);
    if ((bytes & 1) != 0) piece(1);
}

}  // namespace

// Bytes from which the 24-bit copy hands rows of distinct memory to the processor's string copy.
constexpr std::size_t kStringCopyBytes = 2048;

void CopyRow24To24(const std::uint8_t* source, std::uint8_t* destination, std::int32_t width) {
    std::size_t bytes = width > 0 ? static_cast<std::size_t>(width) * 3 : 0;
    // Long rows of distinct memory (whole pictures walked as one row among them) through the processor's
    // string copy, `rep movsb`: on rows in the caches it writes whole cache lines without reading them in
    // first, which no vector loop can, and at 256 x 256 it is 15 % faster than 32-byte blocks. It is the
    // instruction itself, not the C library's memmove: the DLL's is the system's, which under Wine is much
    // slower than glibc's. Rows that overlap take the loop below, whose speed does not depend on the
    // distance between them.
    const auto from = reinterpret_cast<std::uintptr_t>(source), to = reinterpret_cast<std::uintptr_t>(destination);
    if (bytes >= kStringCopyBytes && (to + bytes <= from || from + bytes <= to)) {
        asm volatile("rep movsb" : "+S"(source), "+D"(destination), "+c"(bytes) : : "memory");
        return;
    }
    // The row's bytes as they are. The bytes before the source's next 32-byte boundary go first, so that
    // no load straddles two cache lines, then 128 a step, all loaded before any is stored, so that a
    // destination at or before its source in the same memory is copied correctly.
    const auto load = [](const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
    const auto store = [](std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); };
    if (bytes >= 160) {
        const std::size_t lead = (32 - (reinterpret_cast<std::uintptr_t>(source) & 31)) & 31;
        CopyPiecesBelow32(source, destination, lead);
        bytes -= lead;
    }
    for (; bytes >= 128; bytes -= 128, source += 128, destination += 128) {
        const __m256i a = load(source), b = load(source + 32), c = load(source + 64), d = load(source + 96);
        store(destination, a);
        store(destination + 32, b);
        store(destination + 64, c);
        store(destination + 96, d);
    }
    for (; bytes >= 32; bytes -= 32, source += 32, destination += 32) store(destination, load(source));
    CopyPiecesBelow32(source, destination, bytes);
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

// Pixels before a 32-bit destination's next 32-byte boundary, in a row long enough to pay for them: a
// blend reads and writes its destination, so those are the blocks kept within cache lines (a 24-bit
// destination's 24-byte blocks cannot all be).
template <int DestBytes>
inline std::int32_t LeadPixels(const std::uint8_t* destination, std::int32_t width) {
    if constexpr (DestBytes == 4) {
        return width >= 4 * kBlockPixels ? PixelsTo32ByteBoundary32(destination) : 0;
    } else {
        return 0;
    }
}

template <int ImageBytes, int MaskBytes, int DestBytes>
inline void MaskBlock(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination) {
    Store8<DestBytes>(destination,
                      blend::MaskBlendPixels<W, DestBytes>(Load8<MaskBytes>(mask), Load8<DestBytes>(destination),
                                                           Load8<ImageBytes>(image)));
}

inline __m256i Load32(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

inline void MaskBytesBlock(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination),
                        blend::MaskBlendBytes<W>(Load32(mask), Load32(destination), Load32(image)));
}

}  // namespace

template <int ImageBytes, int MaskBytes, int DestBytes>
void MaskRow(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination, std::int32_t width) {
    const std::int32_t lead = LeadPixels<DestBytes>(destination, width);
    ssse3::MaskRow<ImageBytes, MaskBytes, DestBytes>(image, mask, destination, lead);
    image += lead * ImageBytes;
    mask += lead * MaskBytes;
    destination += lead * DestBytes;
    std::int32_t x = lead;
    // Two blocks a step: at most 64 bytes of each input, so one prefetch a step reaches every cache line.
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

void MaskRow24Bytes(const std::uint8_t* image, const std::uint8_t* mask, std::uint8_t* destination,
                    std::int32_t width) {
    if (width <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    // The bytes before the destination's next 32-byte boundary through SSSE3 (the destination is read
    // and written: its blocks are the ones kept within cache lines), then 64 bytes a step, prefetched as
    // MaskRow does; the rest through SSSE3's 16-byte blocks.
    std::size_t i = bytes >= 160 ? (32 - (reinterpret_cast<std::uintptr_t>(destination) & 31)) & 31 : 0;
    ssse3::MaskBytes(image, mask, destination, i);
    for (; i + 64 <= bytes; i += 64) {
        Prefetch<3>(image + i);
        Prefetch<3>(mask + i);
        Prefetch<3>(destination + i);
        MaskBytesBlock(image + i, mask + i, destination + i);
        MaskBytesBlock(image + i + 32, mask + i + 32, destination + i + 32);
    }
    if (i + 32 <= bytes) {
        MaskBytesBlock(image + i, mask + i, destination + i);
        i += 32;
    }
    ssse3::MaskBytes(image + i, mask + i, destination + i, bytes - i);
}

template <int ImageBytes, int DestBytes>
void ForeColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m256i colourBiased = blend::Biased<W>(blend::ColourPattern<W>(colour));
    const std::int32_t lead = LeadPixels<DestBytes>(destination, width);
    ssse3::ForeColourRow<ImageBytes, DestBytes>(image, destination, lead, colour);
    image += lead * ImageBytes;
    destination += lead * DestBytes;
    std::int32_t x = lead;
    // Two blocks a step while they last, both loaded before either is stored.
    for (; x + 2 * kBlockPixels <= width; x += 2 * kBlockPixels) {
        const __m256i first =
            blend::ForeColourPixels<W>(Load8<ImageBytes>(image), Load8<DestBytes>(destination), colourBiased);
        const __m256i second =
            blend::ForeColourPixels<W>(Load8<ImageBytes>(image + kBlockPixels * ImageBytes),
                                       Load8<DestBytes>(destination + kBlockPixels * DestBytes), colourBiased);
        Store8<DestBytes>(destination, first);
        Store8<DestBytes>(destination + kBlockPixels * DestBytes, second);
        image += 2 * kBlockPixels * ImageBytes;
        destination += 2 * kBlockPixels * DestBytes;
    }
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store8<DestBytes>(destination, blend::ForeColourPixels<W>(Load8<ImageBytes>(image),
                                                                  Load8<DestBytes>(destination), colourBiased));
        image += kBlockPixels * ImageBytes;
        destination += kBlockPixels * DestBytes;
    }
    ssse3::ForeColourRow<ImageBytes, DestBytes>(image, destination, width - x, colour);
}

template <int ImageBytes, int DestBytes>
void MaskColourRow(const std::uint8_t* image, std::uint8_t* destination, std::int32_t width, ChannelWeights colour) {
    const __m256i weightPairs = blend::ConstantWeightPairs<W>(colour);
    const std::int32_t lead = LeadPixels<DestBytes>(destination, width);
    ssse3::MaskColourRow<ImageBytes, DestBytes>(image, destination, lead, colour);
    image += lead * ImageBytes;
    destination += lead * DestBytes;
    std::int32_t x = lead;
    // Two blocks a step while they last, both loaded before either is stored.
    for (; x + 2 * kBlockPixels <= width; x += 2 * kBlockPixels) {
        const __m256i first =
            blend::ConstantBlendPixels<W>(weightPairs, Load8<DestBytes>(destination), Load8<ImageBytes>(image));
        const __m256i second =
            blend::ConstantBlendPixels<W>(weightPairs, Load8<DestBytes>(destination + kBlockPixels * DestBytes),
                                          Load8<ImageBytes>(image + kBlockPixels * ImageBytes));
        Store8<DestBytes>(destination, first);
        Store8<DestBytes>(destination + kBlockPixels * DestBytes, second);
        image += 2 * kBlockPixels * ImageBytes;
        destination += 2 * kBlockPixels * DestBytes;
    }
    for (; x + kBlockPixels <= width; x += kBlockPixels) {
        Store8<DestBytes>(destination, blend::ConstantBlendPixels<W>(weightPairs, Load8<DestBytes>(destination),
                                                                     Load8<ImageBytes>(image)));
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
    template void ForeColourRow<a, b>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);   \
    template void MaskColourRow<a, b>(const std::uint8_t*, std::uint8_t*, std::int32_t, ChannelWeights);   \
    template void MaskRow<a, 3, b>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t); \
    template void MaskRow<a, 4, b>(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, std::int32_t);
COMPOSER_AVX2_PAIR(3, 3)
COMPOSER_AVX2_PAIR(3, 4)
COMPOSER_AVX2_PAIR(4, 3)
COMPOSER_AVX2_PAIR(4, 4)
#undef COMPOSER_AVX2_PAIR

}  // namespace composer::avx2

QZR_TARGET_END()
