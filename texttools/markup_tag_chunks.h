// The walk of tag removal over chunks of 16 bytes, shared by the SSE2 and the SSSE3 kernel, which differ
// only in how they move a chunk's kept bytes together. Included by those two files alone, after each has
// chosen its instruction set: the walk lies in an unnamed namespace so that each file compiles its own
// copy (one inline function shared by both could be linked with the other file's instructions).
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>

#include <cstddef>

#include "texttools/markup_simd.h"

namespace texttools::markup_simd {
namespace {

// The walk keeps the depth in signed byte lanes, one chunk's 16 brackets beyond it at most; deeper
// nesting goes byte by byte.
constexpr std::size_t kDeepestInLanes = 100;

// The rule, one byte at a time, for the chunks that the lanes do not handle. Answers the bytes written.
std::size_t RemoveTagsOfChunk(const unsigned char* chunk, unsigned char* out, std::size_t& depth) {
    std::size_t written = 0;
    for (int i = 0; i < 16; ++i) {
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

// `compact(chunk, bytes, keep, out)` writes the bytes of `chunk` (loaded in `bytes`) whose bits are set
// in the 16-bit `keep`, in order, to `out`, and answers how many. It may store up to 16 bytes past what
// it writes, and read up to 32 bytes from the chunk's start.
template <typename Compact>
TagWalk WalkTagChunks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth,
                      Compact compact) {
    const __m128i opening = _mm_set1_epi8('<');
    const __m128i closing = _mm_set1_epi8('>');
    const __m128i zero = _mm_setzero_si128();
    std::size_t read = 0;
    std::size_t written = 0;
    // Stops 32 bytes before the end: a chunk's stores reach 16 bytes past what it writes, and what it
    // writes never runs ahead of what it read.
    while (count - read >= 32) {
        const unsigned char* const chunk = text + read;
        read += 16;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk));
        const __m128i opens = _mm_cmpeq_epi8(bytes, opening);
        const __m128i closes = _mm_cmpeq_epi8(bytes, closing);
        const unsigned brackets = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(opens, closes)));
        // No branch on whether the chunk has brackets: in markup that changes from chunk to chunk past
        // what a processor predicts, and a chunk without brackets is kept or dropped whole below.
        if (depth > kDeepestInLanes) {
            written += RemoveTagsOfChunk(chunk, out + written, depth);
            continue;
        }
        // The depth after each byte: the start's depth plus the running sum of +1 per '<' (an all-ones
        // lane subtracted) and -1 per '>'.
        __m128i sums = _mm_sub_epi8(closes, opens);
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 1));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 2));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 4));
        sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 8));
        const __m128i depths = _mm_add_epi8(sums, _mm_set1_epi8(static_cast<char>(depth)));
        // A '>' with no tag open leaves the depth at 0 where the sum would go below: byte by byte.
        if (_mm_movemask_epi8(_mm_cmplt_epi8(depths, zero)) != 0) {
            written += RemoveTagsOfChunk(chunk, out + written, depth);
            continue;
        }
        // Kept: the bytes at depth 0 that are no bracket (a '>' back to depth 0 is one).
        const unsigned keep = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(depths, zero))) & ~brackets;
        written += compact(chunk, bytes, keep, out + written);
        // The next chunk's depth from the chunk's own sum, which does not wait for this one's depth.
        depth += static_cast<std::size_t>(static_cast<signed char>(_mm_extract_epi16(sums, 7) >> 8));
    }
    return {read, written, depth};
}

}  // namespace
}  // namespace texttools::markup_simd
#endif
