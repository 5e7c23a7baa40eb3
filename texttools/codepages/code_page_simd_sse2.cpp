// The SSE2 kernels of the code-page coders. Unaligned loads and stores only: host strings start one byte
// into their storage and blocks may lie anywhere.
#include "texttools/codepages/code_page_simd.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>

namespace texttools::sse2 {
namespace {

// Lanes of 16-bit values in [first, end) as all ones: an unsigned compare by shifting both sides by 0x8000.
__m128i InRange16(__m128i values, unsigned first, unsigned end) {
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i offset = _mm_xor_si128(_mm_sub_epi16(values, _mm_set1_epi16(static_cast<short>(first))), bias);
    return _mm_cmplt_epi16(offset, _mm_set1_epi16(static_cast<short>((end - first) ^ 0x8000)));
}

// The same for bytes.
__m128i InRange8(__m128i values, unsigned first, unsigned end) {
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i offset = _mm_xor_si128(_mm_sub_epi8(values, _mm_set1_epi8(static_cast<char>(first))), bias);
    return _mm_cmplt_epi8(offset, _mm_set1_epi8(static_cast<char>((end - first) ^ 0x80)));
}

}  // namespace

std::size_t DecodeBlocks(const unsigned char* bytes, std::size_t count, unsigned char* units, const char16_t* table,
                         IdentityRange range) {
    const bool excludes = range.excludedEnd > range.excludedFirst;
    const __m128i zero = _mm_setzero_si128();
    std::size_t done = 0;
    for (; done + 16 <= count; done += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * done), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(units + 2 * done + 16), _mm_unpackhi_epi8(block, zero));
        // The bytes of the excluded range, looked up one by one over what the block wrote.
        unsigned excluded =
            excludes ? static_cast<unsigned>(_mm_movemask_epi8(InRange8(block, range.excludedFirst, range.excludedEnd)))
                     : 0;
        for (; excluded != 0; excluded &= excluded - 1) {
            const std::size_t at = done + static_cast<std::size_t>(__builtin_ctz(excluded));
            const char16_t unit = table[bytes[at]];
            std::memcpy(units + 2 * at, &unit, 2);
        }
    }
    return done;
}

std::size_t EncodeBlocksDroppingHigh(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                     std::size_t* written) {
    const __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i zero = _mm_setzero_si128();
    std::size_t out = 0;
    std::size_t done = 0;
    for (; done + 8 <= count; done += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
        const __m128i packed = _mm_packus_epi16(block, block);
        // The whole block is written; out <= done, so the 8 bytes stay within `count`.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + out), packed);
        // One bit per unit below 0x100: the even bits of the byte mask.
        const unsigned pairs =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, highBytes), zero)));
        if (pairs == 0xFFFF) {
            out += 8;
            continue;
        }
        // Units of 0x100 and above are dropped: the block's kept bytes moved together.
        unsigned char lanes[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), packed);
        for (int lane = 0; lane < 8; ++lane) {
            bytes[out] = lanes[lane];
            out += (pairs >> (2 * lane)) & 1;
        }
    }
    *written = out;
    return done;
}

std::size_t EncodeIdentityBlocks(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                 IdentityRange range) {
    const bool excludes = range.excludedEnd > range.excludedFirst;
    const __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i zero = _mm_setzero_si128();
    std::size_t done = 0;
    for (; done + 8 <= count; done += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
        __m128i outside = _mm_cmpeq_epi16(_mm_and_si128(block, highBytes), zero);  // below 0x100
        if (excludes) outside = _mm_andnot_si128(InRange16(block, range.excludedFirst, range.excludedEnd), outside);
        // The whole block is written; bytes after the first unit outside are written again later.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + done), _mm_packus_epi16(block, block));
        const int inside = ~_mm_movemask_epi8(outside) & 0xFFFF;  // two bits per unit
        if (inside != 0) return done + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(inside))) / 2;
    }
    return done;
}

}  // namespace texttools::sse2
#endif
