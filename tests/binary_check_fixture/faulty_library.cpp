// A library built like a plug-in but with the faults the binary checks exist to find: a function-local
// static with a dynamic initialiser, which the compiler guards, on Windows an import that Windows XP
// does not have, instructions above SSE2 in code that runs on every processor (file_wide_avx2.cpp), an
// AVX-512 instruction in an AVX2 kernel (file_wide_avx512.cpp), and in the 32-bit library SSE2 in a
// function of no level (this file is compiled for SSE2). It is never loaded.
#include <emmintrin.h>

#include <cstdint>

#include "shared_helper.h"

#if defined(_WIN32)
#include <windows.h>
#define FIXTURE_EXPORT __declspec(dllexport)
#else
#include <ctime>
#define FIXTURE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

std::uint64_t Now() {
#if defined(_WIN32)
    return GetTickCount64();
#else
    return static_cast<std::uint64_t>(std::time(nullptr));
#endif
}

}  // namespace

// The lowest two lanes' sum in SSE2, outside the sse2 namespace: a processor without SSE2 faults here.
[[gnu::noinline]] int PlainSumOfTwoLanes(const int* values) {
    const __m128i lanes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values));
    return _mm_cvtsi128_si32(_mm_add_epi32(lanes, _mm_srli_si128(lanes, 4)));
}

int SumOfLanesAvx2(const int* values);
namespace fixture::ssse3 {
int Widest(const int* values);
}  // namespace fixture::ssse3
namespace fixture::avx2 {
int Majority(const int* values);
}  // namespace fixture::avx2

extern "C" FIXTURE_EXPORT std::uint64_t REALPluginMain() {
    static const std::uint64_t first = Now();
    const int values[8] = {1, 2, 3, 4, 5, 6, 7, static_cast<int>(first)};
    return first +
           static_cast<std::uint64_t>(SumOfLanes(values) + SumOfLanesAvx2(values) + fixture::ssse3::Widest(values) +
                                      fixture::avx2::Majority(values) + PlainSumOfTwoLanes(values));
}
