// The SSSE3 percent decoder: the plain kernel's result 16 bytes a step where the escapes of a block stand
// apart, their digits dropped by one shuffle per half block. Compiled for SSSE3 (host/simd_target.h) and reached
// only from the tables of the SSSE3 level and above, which a processor without SSSE3 never uses.
#include "texttools/bytes/byte_kernels.h"
#include "texttools/bytes/byte_tables.h"

#if defined(QZR_HAVE_SSSE3_KERNELS)
#include "texttools/simd_gather.h"
#include "texttools/bytes/sse2_blocks.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("ssse3")

namespace texttools::ssse3 {

std::size_t DecodePercent(const unsigned char* text, std::size_t size, bool plusIsSpace, unsigned char* out) {
    const __m128i percent = Splat('%');
    const PlusAsSpace plusAsSpace(plusIsSpace);
    std::size_t read = 0;
    std::size_t written = 0;
    // A step reads the 16 bytes of a block and the 2 after it (the digits of escapes at its end), so it
    // begins only where 18 bytes remain. It stores at most 16 bytes from `written`, which never runs
    // ahead of `read`: all within the `size` bytes of `out`.
    while (size - read >= kBlock + 2) {
        const __m128i v = Load(text + read);
        const __m128i isEscape = _mm_cmpeq_epi8(v, percent);
        const unsigned escapes = Mask(isEscape);
        const unsigned digits = escapes << 1 | escapes << 2;  // the two bytes after each %, bits 16 and 17 too
        const __m128i spaced = plusAsSpace.Apply(v);
        if ((escapes & digits) != 0) {
            // A % among the digits of another: which ones begin escapes depends on those before, so this
            // step takes the first escape alone.
            DecodeFirstEscape(text, spaced, escapes, out, read, written);
            continue;
        }
        // Every % begins an escape: its byte is the value of the next two, and those two are dropped.
        // The values are at most 15, so the shift stays inside each byte of the 16-bit lanes.
        const __m128i decoded =
            _mm_or_si128(_mm_slli_epi16(HexValuesOf(Load(text + read + 1)), 4), HexValuesOf(Load(text + read + 2)));
        const __m128i bytes = _mm_or_si128(_mm_and_si128(isEscape, decoded), _mm_andnot_si128(isEscape, spaced));
        written += GatherKept(bytes, ~digits & 0xFFFFu, out + written);
        // An escape at byte 14 or 15 takes 1 or 2 digits from the next block (not both: they would be
        // apart by less than 3).
        read += kBlock + (escapes >> 14);
    }
    return written + plain::DecodePercent(text + read, size - read, plusIsSpace, out + written);
}

}  // namespace texttools::ssse3

QZR_TARGET_END()

#endif
