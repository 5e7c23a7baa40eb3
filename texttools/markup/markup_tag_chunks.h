// The pieces of tag removal over chunks of bytes that the SSE2, SSSE3 and AVX2 kernels share: the rule
// byte by byte, and the chunk of 16 bytes (the walk itself is markup_tag_walk.h). Included by those
// kernels' files alone (each defines QZR_MARKUP_SHUFFLE where it has SSSE3's), ahead of their instruction
// set's region, so all of it is compiled for SSE2, the baseline, in an unnamed namespace: each file has
// its own copy.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "texttools/markup/markup_simd.h"
#if defined(QZR_MARKUP_SHUFFLE)
#include "texttools/simd_gather.h"
#endif

namespace texttools::markup_simd {
namespace {

// The walks keep the depth in signed byte lanes, one chunk's 16 or 32 brackets beyond it at most;
// deeper nesting goes byte by byte.
constexpr std::size_t kDeepestInLanes = 90;

// The rule, one byte at a time, for the chunks that the lanes do not handle. Answers the bytes written.
template <std::size_t kChunkBytes>
std::size_t RemoveTagsOfChunk(const unsigned char* chunk, unsigned char* out, std::size_t& depth) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < kChunkBytes; ++i) {
        const unsigned char byte = chunk[i];
        if (byte == '<') {
            ++depth;
        } else if (byte == '>') {
            if (depth != 0) --depth;  // a stray '>' closes nothing
        } else if (depth == 0) {
            out[written++] = byte;
        }
    }
    return written;
}

// A chunk of 16 bytes as the walk below sees it: its brackets, and the running sum of +1 per '<' and
// -1 per '>' after each byte, which plus the depth the chunk starts at is the depth after that byte.
struct Chunk16 {
    static constexpr std::size_t kBytes = 16;
    using Bytes = __m128i;

    explicit Chunk16(const unsigned char* at) : bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))) {
        const __m128i opens = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'));
        const __m128i closes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'));
        brackets = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(opens, closes)));
        sums = _mm_sub_epi8(closes, opens);  // a '<' lane is all ones
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 1));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 2));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 4));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 8));
    }
    __m128i DepthsFrom(std::size_t depth) const { return _mm_add_epi8(sums, _mm_set1_epi8(static_cast<char>(depth))); }
    static unsigned BelowZero(__m128i depths) { return static_cast<unsigned>(_mm_movemask_epi8(depths)); }  // sign bits
    static unsigned AtZero(__m128i depths) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(depths, _mm_setzero_si128())));
    }
    // What the chunk adds to the depth, from its own sum alone: the next chunk need not wait for this
    // one's depth.
    std::size_t Change() const {
        return static_cast<std::size_t>(static_cast<signed char>(_mm_extract_epi16(sums, 7) >> 8));
    }

    __m128i bytes;
    unsigned brackets;
    __m128i sums;
};

}  // namespace
}  // namespace texttools::markup_simd
#endif
