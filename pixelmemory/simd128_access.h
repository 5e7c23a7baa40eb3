// Loads and stores of 16 bytes for the SSE2 and SSSE3 kernels: unaligned loads, and stores unaligned or
// streaming (to an aligned destination). Included after a file's target pragma, so that the intrinsics
// compile for that file's instruction set; internal to each file that includes it.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace pixelmemory {
namespace {

inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

template <bool Stream>
void Store(std::uint8_t* p, __m128i v) {
    if constexpr (Stream) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
}

}  // namespace
}  // namespace pixelmemory
