// The SSSE3 kernel of the code-page coders, run only where the processor has SSSE3: the ISO 8859-1
// encoder, moving the bytes it keeps together by one shuffle per half block.
#include "texttools/codepages/code_page_simd.h"

#if defined(__i386__) || defined(__x86_64__)
#include "host/simd_target.h"
#include "texttools/simd_gather.h"

QZR_TARGET_BEGIN("ssse3")
namespace texttools::ssse3 {

std::size_t EncodeBlocksDroppingHigh(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                     std::size_t* written) {
    const __m128i highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i zero = _mm_setzero_si128();
    std::size_t done = 0;
    std::size_t out = 0;
    for (; done + 16 <= count; done += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done + 16));
        // The low bytes of the 16 units, and a bit for each unit below 0x100, which is kept.
        const __m128i packed = _mm_packus_epi16(first, second);
        const __m128i below = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(first, highBytes), zero),
                                              _mm_cmpeq_epi16(_mm_and_si128(second, highBytes), zero));
        // Stores reach 8 bytes past what is kept; out <= done, so they stay within `count`.
        out += GatherKept(packed, static_cast<unsigned>(_mm_movemask_epi8(below)), bytes + out);
    }
    // The last 8 to 15 units.
    std::size_t tailWritten = 0;
    done += sse2::EncodeBlocksDroppingHigh(units + 2 * done, count - done, bytes + out, &tailWritten);
    *written = out + tailWritten;
    return done;
}

}  // namespace texttools::ssse3
QZR_TARGET_END()
#endif
