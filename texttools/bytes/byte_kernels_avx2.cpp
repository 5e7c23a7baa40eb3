// The AVX2 kernels: the comparison 32 bytes at a time, four registers a step while they agree, and the
// streaming combinations 32 bytes a store. Compiled for AVX2 (host/simd_target.h) and reached only
// from the AVX2 level's table, in both builds; short texts and the ends of long ones go to the SSE2 kernels,
// so no byte outside the spans is read.
#include "texttools/bytes/byte_kernels.h"

#if defined(QZR_HAVE_AVX2_KERNELS)
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "texttools/bytes/sse2_blocks.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("avx2")

namespace texttools::avx2 {
namespace {

constexpr std::size_t kBlock = 32;

inline __m256i Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline unsigned Differ(const unsigned char* a, const unsigned char* b) {
    return ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(Load(a), Load(b))));
}

}  // namespace

int Compare(const unsigned char* a, const unsigned char* b, std::size_t count) {
    if (count < kBlock) return sse2::Compare(a, b, count);
    std::size_t i = 0;
    for (; i + 4 * kBlock <= count; i += 4 * kBlock) {
        const __m256i same =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(Load(a + i), Load(b + i)),
                                              _mm256_cmpeq_epi8(Load(a + i + kBlock), Load(b + i + kBlock))),
                             _mm256_and_si256(_mm256_cmpeq_epi8(Load(a + i + 2 * kBlock), Load(b + i + 2 * kBlock)),
                                              _mm256_cmpeq_epi8(Load(a + i + 3 * kBlock), Load(b + i + 3 * kBlock))));
        if (static_cast<unsigned>(_mm256_movemask_epi8(same)) != 0xFFFFFFFFu) break;
    }
    // Then whole registers, and one last register that ends with the texts: the bytes it shares with the
    // one before agree, so its first difference is the first of the texts.
    if (i == count) return 0;
    if (i + kBlock > count) i = count - kBlock;
    for (;;) {
        const unsigned differ = Differ(a + i, b + i);
        if (differ != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(differ));
            return a[at] < b[at] ? -1 : 1;
        }
        if (i + kBlock == count) return 0;
        i = i + 2 * kBlock <= count ? i + kBlock : count - kBlock;
    }
}

namespace {

template <BitOperation operation>
inline __m256i Apply(__m256i x, __m256i y) {
    if constexpr (operation == BitOperation::And) return _mm256_and_si256(x, y);
    if constexpr (operation == BitOperation::Or) return _mm256_or_si256(x, y);
    if constexpr (operation == BitOperation::Xor) return _mm256_xor_si256(x, y);
}

// The bytes up to the first 32-byte boundary of `out` by the SSE2 kernel, then aligned streaming stores
// four registers a step, then the rest by the SSE2 kernel. With `repeating`, b is the key of `keySize`
// bytes.
template <BitOperation operation, bool repeating>
void CombineStreamingBlocks(const unsigned char* a, const unsigned char* b, std::size_t keySize, unsigned char* out,
                            std::size_t count) {
    constexpr std::size_t kStep = 4 * kBlock;
    constexpr std::size_t kKeyBlock = 16;
    const std::size_t head = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(out)) % kBlock;
    if (count < head + kStep) {
        if constexpr (repeating) return sse2::CombineRepeating(operation, a, b, keySize, out, count);
        return sse2::Combine(operation, a, b, out, count);
    }
    // With `repeating`: the spread key twice, so that 16 bytes from any position are the key from that
    // phase on; the key from the phase of the first boundary on, in both halves of `y`.
    alignas(16) unsigned char twice[2 * kKeyBlock];
    const unsigned char* phased = twice + head % kKeyBlock;
    __m256i y = _mm256_setzero_si256();
    if constexpr (repeating) {
        const __m128i spread = SpreadKey(b, keySize);
        _mm_store_si128(reinterpret_cast<__m128i*>(twice), spread);
        _mm_store_si128(reinterpret_cast<__m128i*>(twice + kKeyBlock), spread);
        y = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(phased)));
        sse2::CombineRepeating(operation, a, b, keySize, out, head);
    } else {
        sse2::Combine(operation, a, b, out, head);
    }
    std::size_t i = head;
    for (; i + kStep <= count; i += kStep) {
        for (std::size_t k = 0; k < kStep; k += kBlock) {
            const __m256i v = Apply<operation>(Load(a + i + k), repeating ? y : Load(b + i + k));
            _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i + k), v);
        }
    }
    _mm_sfence();
    if constexpr (repeating) {
        sse2::CombineRepeating(operation, a + i, phased, kKeyBlock, out + i, count - i);
    } else {
        sse2::Combine(operation, a + i, b + i, out + i, count - i);
    }
}

}  // namespace

void CombineStreaming(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
                      std::size_t count) {
    ForOperation(operation, [&](auto op) { CombineStreamingBlocks<op(), false>(a, b, 0, out, count); });
}

void CombineRepeatingStreaming(BitOperation operation, const unsigned char* a, const unsigned char* key,
                               std::size_t keySize, unsigned char* out, std::size_t count) {
    ForOperation(operation, [&](auto op) { CombineStreamingBlocks<op(), true>(a, key, keySize, out, count); });
}

}  // namespace texttools::avx2

QZR_TARGET_END()

#endif
