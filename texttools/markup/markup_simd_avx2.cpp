// The AVX2 kernels of the markup coders, run only where the processor and the system have AVX2: tag
// removal 32 bytes a step, the kept bytes of each half gathered by SSSE3's shuffle.
#include "texttools/markup/markup_simd.h"

#if defined(__i386__) || defined(__x86_64__)
#define QZR_MARKUP_SHUFFLE 1
#include <immintrin.h>

#include "host/simd_target.h"
#include "texttools/markup/markup_tag_chunks.h"

QZR_TARGET_BEGIN("avx2")
#include "texttools/markup/markup_tag_walk.h"  // in the region: the walk runs with the level

namespace texttools::markup_simd::avx2 {

namespace {

// A chunk of 32 bytes for the walk of markup_tag_walk.h: the running sum within each 16-byte lane,
// then the low lane's total carried into the high lane.
struct Chunk32 {
    static constexpr std::size_t kBytes = 32;

    explicit Chunk32(const unsigned char* at) : bytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))) {
        const __m256i opens = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('<'));
        const __m256i closes = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('>'));
        brackets = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(opens, closes)));
        sums = _mm256_sub_epi8(closes, opens);
        sums = _mm256_add_epi8(sums, _mm256_slli_si256(sums, 1));
        sums = _mm256_add_epi8(sums, _mm256_slli_si256(sums, 2));
        sums = _mm256_add_epi8(sums, _mm256_slli_si256(sums, 4));
        sums = _mm256_add_epi8(sums, _mm256_slli_si256(sums, 8));
        const __m256i laneTotals = _mm256_shuffle_epi8(sums, _mm256_set1_epi8(15));
        sums = _mm256_add_epi8(sums, _mm256_permute2x128_si256(laneTotals, laneTotals, 0x08));
    }
    __m256i DepthsFrom(std::size_t depth) const {
        return _mm256_add_epi8(sums, _mm256_set1_epi8(static_cast<char>(depth)));
    }
    static unsigned BelowZero(__m256i depths) {
        return static_cast<unsigned>(_mm256_movemask_epi8(depths));
    }  // sign bits
    static unsigned AtZero(__m256i depths) {
        return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(depths, _mm256_setzero_si256())));
    }
    std::size_t Change() const {
        return static_cast<std::size_t>(static_cast<signed char>(_mm256_extract_epi8(sums, 31)));
    }

    __m256i bytes;
    unsigned brackets;
    __m256i sums;
};

// The walk 32 bytes a step, which stops when fewer than 64 bytes are left.
TagWalk RemoveTagChunksOf32(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth) {
    return WalkTagChunks<Chunk32>(
        text, count, out, depth, [](const unsigned char*, __m256i bytes, unsigned keep, unsigned char* kept) {
            const std::size_t low = GatherKept(_mm256_castsi256_si128(bytes), keep & 0xFFFF, kept);
            return low + GatherKept(_mm256_extracti128_si256(bytes, 1), keep >> 16, kept + low);
        });
}

}  // namespace

TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth) {
    // The last 32 to 63 bytes 16 at a time.
    const TagWalk head = RemoveTagChunksOf32(text, count, out, depth);
    const TagWalk tail = ssse3::RemoveTagBlocks(text + head.read, count - head.read, out + head.written, head.depth);
    return {head.read + tail.read, head.written + tail.written, tail.depth};
}

}  // namespace texttools::markup_simd::avx2

QZR_TARGET_END()
#endif
