// The SSE2 kernels: the plain kernels' results 16 bytes at a time. Each loop handles whole blocks of 16
// with unaligned loads and stores and hands the rest to the plain kernel, so no kernel touches a byte
// outside its spans. Compiled for SSE2 by attribute, so that the 32-bit build needs no global flag.
#include "texttools/byte_kernels.h"
#include "texttools/byte_tables.h"

#if defined(QZR_HAVE_SSE2_KERNELS)
#pragma GCC push_options
#pragma GCC target("sse2")
#include "texttools/sse2_blocks.h"

namespace texttools::sse2 {
namespace {

template <BitOperation operation>
void CombineBlocks(const unsigned char* a, const unsigned char* b, unsigned char* out, std::size_t blocks) {
    for (std::size_t i = 0; i < blocks * kBlock; i += kBlock) {
        const __m128i x = Load(a + i);
        const __m128i y = Load(b + i);
        if constexpr (operation == BitOperation::And) Store(out + i, _mm_and_si128(x, y));
        if constexpr (operation == BitOperation::Or) Store(out + i, _mm_or_si128(x, y));
        if constexpr (operation == BitOperation::Xor) Store(out + i, _mm_xor_si128(x, y));
    }
}

// The same with `b` one register, loaded once.
template <BitOperation operation>
void CombineRepeatingBlocks(const unsigned char* a, __m128i y, unsigned char* out, std::size_t blocks) {
    for (std::size_t i = 0; i < blocks * kBlock; i += kBlock) {
        const __m128i x = Load(a + i);
        if constexpr (operation == BitOperation::And) Store(out + i, _mm_and_si128(x, y));
        if constexpr (operation == BitOperation::Or) Store(out + i, _mm_or_si128(x, y));
        if constexpr (operation == BitOperation::Xor) Store(out + i, _mm_xor_si128(x, y));
    }
}

}  // namespace

void CombineRepeating(BitOperation operation, const unsigned char* a, const unsigned char* pattern,
                      unsigned char* out, std::size_t count) {
    const std::size_t blocks = count / kBlock;
    const __m128i y = Load(pattern);
    switch (operation) {
        case BitOperation::And: CombineRepeatingBlocks<BitOperation::And>(a, y, out, blocks); break;
        case BitOperation::Or: CombineRepeatingBlocks<BitOperation::Or>(a, y, out, blocks); break;
        case BitOperation::Xor: CombineRepeatingBlocks<BitOperation::Xor>(a, y, out, blocks); break;
    }
    // The rest starts at a multiple of 16, where the pattern starts again.
    const std::size_t done = blocks * kBlock;
    plain::CombineRepeating(operation, a + done, pattern, out + done, count - done);
}

void Combine(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
             std::size_t count) {
    const std::size_t blocks = count / kBlock;
    switch (operation) {
        case BitOperation::And: CombineBlocks<BitOperation::And>(a, b, out, blocks); break;
        case BitOperation::Or: CombineBlocks<BitOperation::Or>(a, b, out, blocks); break;
        case BitOperation::Xor: CombineBlocks<BitOperation::Xor>(a, b, out, blocks); break;
    }
    const std::size_t done = blocks * kBlock;
    plain::Combine(operation, a + done, b + done, out + done, count - done);
}

int Compare(const unsigned char* a, const unsigned char* b, std::size_t count) {
    std::size_t i = 0;
    // Four blocks at a time while they agree; the block that differs is then found one at a time.
    for (; i + 4 * kBlock <= count; i += 4 * kBlock) {
        const __m128i same =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(Load(a + i), Load(b + i)),
                                        _mm_cmpeq_epi8(Load(a + i + kBlock), Load(b + i + kBlock))),
                          _mm_and_si128(_mm_cmpeq_epi8(Load(a + i + 2 * kBlock), Load(b + i + 2 * kBlock)),
                                        _mm_cmpeq_epi8(Load(a + i + 3 * kBlock), Load(b + i + 3 * kBlock))));
        if (Mask(same) != 0xFFFFu) break;
    }
    for (; i + kBlock <= count; i += kBlock) {
        const unsigned differ = Mask(_mm_cmpeq_epi8(Load(a + i), Load(b + i))) ^ 0xFFFFu;
        if (differ != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(differ));
            return a[at] < b[at] ? -1 : 1;
        }
    }
    return plain::Compare(a + i, b + i, count - i);
}

std::size_t CountByte(const unsigned char* text, std::size_t size, unsigned char byte) {
    const __m128i wanted = Splat(byte);
    std::size_t count = 0;
    std::size_t i = 0;
    // Matches are summed per byte lane for up to 255 blocks, then folded with a sum of absolute differences.
    while (i + kBlock <= size) {
        __m128i lanes = _mm_setzero_si128();
        const std::size_t blocks = (size - i) / kBlock < 255 ? (size - i) / kBlock : 255;
        for (std::size_t block = 0; block < blocks; ++block, i += kBlock) {
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(Load(text + i), wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    return count + plain::CountByte(text + i, size - i, byte);
}

std::size_t CountSequence(const unsigned char* text, std::size_t size, const unsigned char* find,
                          std::size_t findSize) {
    if (size < findSize) return 0;
    // Candidates are the positions where both the first and the last byte of `find` match; each is then
    // compared whole. After a match the search resumes past it, so candidates inside it are dropped.
    const __m128i first = Splat(find[0]);
    const __m128i last = Splat(find[findSize - 1]);
    const std::size_t lastCandidate = size - findSize;  // the search covers positions 0 to lastCandidate
    std::size_t count = 0;
    std::size_t position = 0;  // the first position not yet ruled out
    std::size_t block = 0;     // start of the candidates being examined
    // One bit per position from `block` on where both ends match.
    auto candidatesAt = [&](std::size_t at) {
        return Mask(_mm_and_si128(_mm_cmpeq_epi8(Load(text + at), first),
                                  _mm_cmpeq_epi8(Load(text + at + findSize - 1), last)));
    };
    auto verify = [&](std::uint32_t candidates) {
        while (candidates != 0) {
            const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(candidates));
            candidates &= candidates - 1;
            if (at < position) continue;
            if (Compare(text + at + 1, find + 1, findSize - 2) == 0) {
                ++count;
                position = at + findSize;
            }
        }
    };
    // Two blocks a step while they fit, then one.
    for (; block + 2 * kBlock <= lastCandidate + 1; block += 2 * kBlock) {
        const std::uint32_t candidates = candidatesAt(block) | candidatesAt(block + kBlock) << 16;
        if (candidates != 0) verify(candidates);
    }
    for (; block + kBlock <= lastCandidate + 1; block += kBlock) verify(candidatesAt(block));
    if (position < block) position = block;
    return count + plain::CountSequence(text + position, size - position, find, findSize);
}

void ReplaceNonPrintable(const unsigned char* text, std::size_t size, unsigned char replacement,
                         unsigned char* out) {
    const __m128i with = Splat(replacement);
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const __m128i bytes = Load(text + i);
        // As signed bytes, 0x20 to 0x7F are exactly those above 0x1F: 0x80 and above are negative.
        const __m128i keep = _mm_cmpgt_epi8(bytes, Splat(0x1F));
        Store(out + i, _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, with)));
    }
    plain::ReplaceNonPrintable(text + i, size - i, replacement, out + i);
}

void EncodeHex(const unsigned char* bytes, std::size_t size, unsigned char* out) {
    const __m128i lowNibble = Splat(0x0F);
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const __m128i v = Load(bytes + i);
        const __m128i high = HexDigitsOf(_mm_and_si128(_mm_srli_epi16(v, 4), lowNibble));
        const __m128i low = HexDigitsOf(_mm_and_si128(v, lowNibble));
        Store(out + 2 * i, _mm_unpacklo_epi8(high, low));
        Store(out + 2 * i + kBlock, _mm_unpackhi_epi8(high, low));
    }
    plain::EncodeHex(bytes + i, size - i, out + 2 * i);
}

void DecodeHex(const unsigned char* digits, std::size_t pairs, unsigned char* out) {
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    std::size_t i = 0;
    for (; i + kBlock <= pairs; i += kBlock) {
        // Each 16-bit lane holds one pair: its first digit in the low byte, its second in the high byte.
        const __m128i v0 = HexValuesOf(Load(digits + 2 * i));
        const __m128i v1 = HexValuesOf(Load(digits + 2 * i + kBlock));
        const __m128i b0 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v0, lowByte), 4), _mm_srli_epi16(v0, 8));
        const __m128i b1 = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v1, lowByte), 4), _mm_srli_epi16(v1, 8));
        Store(out + i, _mm_packus_epi16(b0, b1));
    }
    plain::DecodeHex(digits + 2 * i, pairs - i, out + i);
}

std::size_t DecodePercent(const unsigned char* text, std::size_t size, bool plusIsSpace, unsigned char* out) {
    const __m128i percent = Splat('%');
    const PlusAsSpace plusAsSpace(plusIsSpace);
    std::size_t i = 0;
    std::size_t written = 0;
    // 16 bytes are stored for every step, so that `out` needs room for 15 bytes past what is kept; the
    // caller's block holds text.size bytes, and a step begins only where at least 18 bytes remain, which
    // also leaves both digits of an escape in the first 16 inside the text.
    while (size - i >= kBlock + 2) {
        const __m128i v = Load(text + i);
        const __m128i spaced = plusAsSpace.Apply(v);
        const unsigned escapes = Mask(_mm_cmpeq_epi8(v, percent));
        if (escapes != 0) {
            DecodeFirstEscape(text, spaced, escapes, out, i, written);
            continue;
        }
        Store(out + written, spaced);
        i += kBlock;
        written += kBlock;
    }
    return written + plain::DecodePercent(text + i, size - i, plusIsSpace, out + written);
}

// The bytes of a block that end a run: the bits of the mask that the test sets.
inline __m128i AnyOf(__m128i v, __m128i a, __m128i b, __m128i c) {
    return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)), _mm_cmpeq_epi8(v, c));
}

std::size_t RunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,
                       unsigned char third) {
    const __m128i a = Splat(first), b = Splat(second), c = Splat(third);
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const unsigned found = Mask(AnyOf(Load(text + i), a, b, c));
        if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
    }
    return i + plain::RunWithout(text + i, size - i, first, second, third);
}

// The copying kernels store each whole block before they look at it; a block that ends the run is stored
// too, which `out`'s `size` bytes allow.
std::size_t CopyRunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,
                           unsigned char third, unsigned char* out) {
    const __m128i a = Splat(first), b = Splat(second), c = Splat(third);
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const __m128i v = Load(text + i);
        Store(out + i, v);
        const unsigned found = Mask(AnyOf(v, a, b, c));
        if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
    }
    return i + plain::CopyRunWithout(text + i, size - i, first, second, third, out + i);
}

std::size_t CopyUrlKeptRun(const unsigned char* text, std::size_t size, bool keepPlus, unsigned char* out) {
    const __m128i plus = keepPlus ? Splat('+') : Splat('A');  // 'A' is kept anyway
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const __m128i v = Load(text + i);
        Store(out + i, v);
        const __m128i letter = InRange(_mm_or_si128(v, Splat(0x20)), 'a', 'z');
        const __m128i digit = InRange(v, '0', '9');
        const __m128i mark = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, Splat('!')), _mm_cmpeq_epi8(v, Splat('*'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, Splat('-')), _mm_cmpeq_epi8(v, Splat('.')))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, Splat('@')), _mm_cmpeq_epi8(v, Splat('_'))),
                         _mm_cmpeq_epi8(v, plus)));
        const unsigned kept = Mask(_mm_or_si128(_mm_or_si128(letter, digit), mark));
        if (kept != 0xFFFFu) return i + static_cast<std::size_t>(__builtin_ctz(~kept));
    }
    return i + plain::CopyUrlKeptRun(text + i, size - i, keepPlus, out + i);
}

std::size_t CopyQuotedPrintableLiterals(const unsigned char* text, std::size_t size, unsigned char* out) {
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        const __m128i v = Load(text + i);
        Store(out + i, v);
        const __m128i literal = _mm_andnot_si128(_mm_cmpeq_epi8(v, Splat('=')), InRange(v, 33, 126));
        const unsigned literals = Mask(literal);
        if (literals != 0xFFFFu) return i + static_cast<std::size_t>(__builtin_ctz(~literals));
    }
    return i + plain::CopyQuotedPrintableLiterals(text + i, size - i, out + i);
}

}  // namespace texttools::sse2

#pragma GCC pop_options
#endif
