// A helper of a header, as every file that includes it compiles it: an inline function whose copies the
// linker merges into one for the whole library. Kept out of line so that the library holds that copy.
#pragma once

#include <emmintrin.h>

[[gnu::noinline]] inline int SumOfLanes(const int* values) {
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 8));
    sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 4));
    return _mm_cvtsi128_si32(sum);
}
