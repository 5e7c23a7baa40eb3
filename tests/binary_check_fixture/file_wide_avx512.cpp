// A kernel of the AVX2 level compiled with AVX-512's flags: its 32-byte registers are AVX2's, but the
// instruction the flags allow, a three-input logic operation, exists only in AVX-512, so an AVX2
// processor faults on it.
#include <immintrin.h>

namespace fixture::avx2 {

int Majority(const int* values) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    const __m256i b = _mm256_shuffle_epi32(a, 0x4E), c = _mm256_shuffle_epi32(a, 0xB1);
    return _mm256_cvtsi256_si32(_mm256_ternarylogic_epi32(a, b, c, 0xE8));
}

}  // namespace fixture::avx2
