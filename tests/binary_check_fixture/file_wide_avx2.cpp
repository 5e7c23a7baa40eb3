// A file compiled for AVX2 by a file-wide flag, the way the kernels must not be: the header's helper is
// compiled for AVX2 here too, and this file comes first in the link, so the copy the library keeps, which
// the plain code of faulty_library.cpp calls, has AVX instructions. And a kernel of the SSSE3 level that
// the flag gives AVX instructions as well.
#include <immintrin.h>

#include "shared_helper.h"

int SumOfLanesAvx2(const int* values) { return SumOfLanes(values) + SumOfLanes(values + 4); }

namespace fixture::ssse3 {

int Widest(const int* values) {
    const __m128i v = _mm_abs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values)));
    return _mm_cvtsi128_si32(_mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E)));
}

}  // namespace fixture::ssse3
