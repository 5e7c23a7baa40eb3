// The AVX2 comparison: 32 bytes at a time, four registers a step while they agree. Compiled for AVX2 by
// attribute and called only where UseAvx2() says so, in both builds; the rest of a text goes to the
// SSE2 kernel, so no byte outside the spans is read.
#include "texttools/byte_kernels.h"

#if defined(QZR_HAVE_AVX2_KERNELS)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace texttools::avx2 {
namespace {

constexpr std::size_t kBlock = 32;

inline __m256i Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline unsigned Differ(const unsigned char* a, const unsigned char* b) {
    return ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(a), Load(b))));
}

}  // namespace

int Compare(const unsigned char* a, const unsigned char* b, std::size_t count) {
    std::size_t i = 0;
    for (; i + 4 * kBlock <= count; i += 4 * kBlock) {
        const __m256i same =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(Load(a + i), Load(b + i)),
                                              _mm256_cmpeq_epi8(Load(a + i + kBlock), Load(b + i + kBlock))),
                             _mm256_and_si256(_mm256_cmpeq_epi8(Load(a + i + 2 * kBlock), Load(b + i + 2 * kBlock)),
                                              _mm256_cmpeq_epi8(Load(a + i + 3 * kBlock), Load(b + i + 3 * kBlock))));
        if (static_cast<unsigned>(_mm256_movemask_epi8(same)) != 0xFFFFFFFFu) break;
    }
    for (; i + kBlock <= count; i += kBlock) {
        const unsigned differ = Differ(a + i, b + i);
        if (differ != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(differ));
            return a[at] < b[at] ? -1 : 1;
        }
    }
    return sse2::Compare(a + i, b + i, count - i);
}

}  // namespace texttools::avx2

#pragma GCC pop_options
#endif
