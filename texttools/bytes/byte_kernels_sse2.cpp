// The SSE2 kernels: the plain kernels' results 16 bytes at a time. Each loop handles whole blocks of 16
// with unaligned loads and stores and hands the rest to the plain kernel, so no kernel touches a byte
// outside its spans. Compiled for SSE2 by attribute, so that the 32-bit build needs no global flag.
#include <cstdint>
#include <cstring>

#include "texttools/bytes/byte_kernels.h"
#include "texttools/bytes/byte_tables.h"

#if defined(QZR_HAVE_SSE2_KERNELS)
#include "texttools/bytes/sse2_blocks.h"

namespace texttools::sse2 {
namespace {

// The block after the one at `i` (which lies inside a text of `size` bytes and does not end it): the next
// whole block, or the last block of the text, which overlaps this one.
inline std::size_t NextBlock(std::size_t i, std::size_t size) {
    return i + 2 * kBlock <= size ? i + kBlock : size - kBlock;
}

template <BitOperation operation>
inline __m128i Apply(__m128i x, __m128i y) {
    if constexpr (operation == BitOperation::And) return _mm_and_si128(x, y);
    if constexpr (operation == BitOperation::Or) return _mm_or_si128(x, y);
    if constexpr (operation == BitOperation::Xor) return _mm_xor_si128(x, y);
}

template <BitOperation operation, typename Word>
inline Word Apply(Word x, Word y) {
    if constexpr (operation == BitOperation::And) return x & y;
    if constexpr (operation == BitOperation::Or) return x | y;
    if constexpr (operation == BitOperation::Xor) return x ^ y;
}

// out[at..at + sizeof(Word)) from the same bytes of a and b.
template <BitOperation operation, typename Word>
inline void CombineWord(const unsigned char* a, const unsigned char* b, unsigned char* out, std::size_t at) {
    Word x, y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    const Word z = Apply<operation>(x, y);
    std::memcpy(out + at, &z, sizeof z);
}

// Fewer than 16 bytes without a loop: two words of 8 or of 4 bytes that overlap in the middle (the output
// overlaps no input, so a byte written twice is written the same), single bytes below 4.
template <BitOperation operation>
void CombineShort(const unsigned char* a, const unsigned char* b, unsigned char* out, std::size_t count) {
    if (count >= 8) {
        CombineWord<operation, std::uint64_t>(a, b, out, 0);
        CombineWord<operation, std::uint64_t>(a, b, out, count - 8);
    } else if (count >= 4) {
        CombineWord<operation, std::uint32_t>(a, b, out, 0);
        CombineWord<operation, std::uint32_t>(a, b, out, count - 4);
    } else {
        for (std::size_t i = 0; i < count; ++i) CombineWord<operation, std::uint8_t>(a, b, out, i);
    }
}

// The combining loops take four blocks a step. A loop of one block a step is some 30 bytes of code, and
// where the link happens to place it across a 64-byte line of code, each of its short steps has to be
// fetched from two lines of the decoded-instruction cache: 4 KiB then took a third longer on an AMD EPYC,
// and any unrelated change elsewhere in the library could move it there. Four blocks a step do enough
// work for the second line to cost nothing, wherever the loop lands.
constexpr std::size_t kCombineStep = 4 * kBlock;

// From 16 bytes on, whole blocks and one last block that ends with the text.
template <BitOperation operation>
void CombineBlocks(const unsigned char* a, const unsigned char* b, unsigned char* out, std::size_t count) {
    if (count < kBlock) return CombineShort<operation>(a, b, out, count);
    std::size_t i = 0;
    for (; i + kCombineStep <= count; i += kCombineStep) {
        for (std::size_t k = 0; k < kCombineStep; k += kBlock) {
            Store(out + i + k, Apply<operation>(Load(a + i + k), Load(b + i + k)));
        }
    }
    for (; i + kBlock <= count; i += kBlock) Store(out + i, Apply<operation>(Load(a + i), Load(b + i)));
    if (i < count) {
        const std::size_t last = count - kBlock;
        Store(out + last, Apply<operation>(Load(a + last), Load(b + last)));
    }
}

// The same with `b` the register `y`, repeated: whole blocks, then the rest (which starts where `y` starts
// again) in the short way, from y's bytes in memory.
template <BitOperation operation>
void CombineRepeatingBlocks(const unsigned char* a, __m128i y, unsigned char* out, std::size_t count) {
    std::size_t i = 0;
    for (; i + kCombineStep <= count; i += kCombineStep) {
        for (std::size_t k = 0; k < kCombineStep; k += kBlock) Store(out + i + k, Apply<operation>(Load(a + i + k), y));
    }
    for (; i + kBlock <= count; i += kBlock) Store(out + i, Apply<operation>(Load(a + i), y));
    if (i == count) return;
    alignas(16) unsigned char pattern[kBlock];
    Store(pattern, y);
    CombineShort<operation>(a + i, pattern, out + i, count - i);
}

// Streaming: the bytes up to the first 16-byte boundary of `out` as above, then aligned streaming stores
// four blocks a step, then the rest as above. With `repeating`, b is the key of `keySize` bytes.
template <BitOperation operation, bool repeating>
void CombineStreamingBlocks(const unsigned char* a, const unsigned char* b, std::size_t keySize, unsigned char* out,
                            std::size_t count) {
    const std::size_t head = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(out)) % kBlock;
    __m128i y = _mm_setzero_si128();  // the key from the phase of the first boundary on, with `repeating`
    if constexpr (repeating) {
        const __m128i spread = SpreadKey(b, keySize);
        if (count < head + kCombineStep) return CombineRepeatingBlocks<operation>(a, spread, out, count);
        // The spread key twice, so that 16 bytes from any position are the key from that phase on.
        alignas(16) unsigned char twice[2 * kBlock];
        Store(twice, spread);
        Store(twice + kBlock, spread);
        CombineShort<operation>(a, twice, out, head);
        y = Load(twice + head);
    } else {
        if (count < head + kCombineStep) return CombineBlocks<operation>(a, b, out, count);
        CombineShort<operation>(a, b, out, head);
    }
    std::size_t i = head;
    for (; i + kCombineStep <= count; i += kCombineStep) {
        for (std::size_t k = 0; k < kCombineStep; k += kBlock) {
            const __m128i v = Apply<operation>(Load(a + i + k), repeating ? y : Load(b + i + k));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + k), v);
        }
    }
    _mm_sfence();
    if constexpr (repeating) {
        CombineRepeatingBlocks<operation>(a + i, y, out + i, count - i);
    } else {
        CombineBlocks<operation>(a + i, b + i, out + i, count - i);
    }
}

}  // namespace

void Combine(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
             std::size_t count) {
    ForOperation(operation, [&](auto op) { CombineBlocks<op()>(a, b, out, count); });
}

void CombineRepeating(BitOperation operation, const unsigned char* a, const unsigned char* key, std::size_t keySize,
                      unsigned char* out, std::size_t count) {
    const __m128i y = SpreadKey(key, keySize);
    ForOperation(operation, [&](auto op) { CombineRepeatingBlocks<op()>(a, y, out, count); });
}

void CombineStreaming(BitOperation operation, const unsigned char* a, const unsigned char* b, unsigned char* out,
                      std::size_t count) {
    ForOperation(operation, [&](auto op) { CombineStreamingBlocks<op(), false>(a, b, 0, out, count); });
}

void CombineRepeatingStreaming(BitOperation operation, const unsigned char* a, const unsigned char* key,
                               std::size_t keySize, unsigned char* out, std::size_t count) {
    ForOperation(operation, [&](auto op) { CombineStreamingBlocks<op(), true>(a, key, keySize, out, count); });
}

namespace {

// The index of the first of 16 lanes where `equal` is clear, among those of `mask`; 16 when none.
inline unsigned FirstDiffering(__m128i equal, unsigned mask = 0xFFFFu) {
    const unsigned differ = (Mask(equal) ^ 0xFFFFu) & mask;
    return differ != 0 ? static_cast<unsigned>(__builtin_ctz(differ)) : kBlock;
}

inline int Order(unsigned char x, unsigned char y) { return x < y ? -1 : 1; }

inline __m128i LoadWord32(const unsigned char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return _mm_cvtsi32_si128(static_cast<int>(word));
}

// Fewer than 16 bytes: the first and the last 8 (or 4) bytes side by side in one register, so that one
// comparison finds the first difference; single bytes below 4.
int CompareShort(const unsigned char* a, const unsigned char* b, std::size_t count) {
    if (count >= 8) {
        auto ends = [count](const unsigned char* p) {
            return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + count - 8)));
        };
        const unsigned lane = FirstDiffering(_mm_cmpeq_epi8(ends(a), ends(b)));
        if (lane == kBlock) return 0;
        const std::size_t at = lane < 8 ? lane : count - 16 + lane;
        return Order(a[at], b[at]);
    }
    if (count >= 4) {
        auto ends = [count](const unsigned char* p) {
            return _mm_unpacklo_epi32(LoadWord32(p), LoadWord32(p + count - 4));
        };
        const unsigned lane = FirstDiffering(_mm_cmpeq_epi8(ends(a), ends(b)), 0xFFu);
        if (lane == kBlock) return 0;
        const std::size_t at = lane < 4 ? lane : count - 8 + lane;
        return Order(a[at], b[at]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return Order(a[i], b[i]);
    }
    return 0;
}

}  // namespace

int Compare(const unsigned char* a, const unsigned char* b, std::size_t count) {
    if (count < kBlock) return CompareShort(a, b, count);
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
    // Then whole blocks, and one last block that ends with the texts: the bytes it shares with the block
    // before agree, so its first difference is the first of the texts.
    if (i == count) return 0;
    if (i + kBlock > count) i = count - kBlock;
    for (;; i = NextBlock(i, count)) {
        const unsigned lane = FirstDiffering(_mm_cmpeq_epi8(Load(a + i), Load(b + i)));
        if (lane != kBlock) return Order(a[i + lane], b[i + lane]);
        if (i + kBlock == count) return 0;
    }
}

namespace {

// 16 zero bytes, then 16 of all ones: the 16 bytes from `n` on keep the last n lanes of a block.
alignas(16) constexpr unsigned char kLastLanes[2 * kBlock] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

std::size_t CountByte(const unsigned char* text, std::size_t size, unsigned char byte) {
    if (size < kBlock) return plain::CountByte(text, size, byte);
    const __m128i wanted = Splat(byte);
    std::size_t count = 0;
    std::size_t i = 0;
    // Matches are summed per byte lane for up to 255 blocks, then folded with a sum of absolute differences.
    // The rest is the last block of the text with the lanes counted already masked off. It adds one more
    // to a lane, so it joins a round of fewer than 255 blocks (the last round, which took every whole
    // block), or, after a full round, a round of its own: a lane never counts past 255.
    for (bool last = false; !last;) {
        __m128i lanes = _mm_setzero_si128();
        const std::size_t blocks = (size - i) / kBlock < 255 ? (size - i) / kBlock : 255;
        for (std::size_t block = 0; block < blocks; ++block, i += kBlock) {
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(Load(text + i), wanted));
        }
        if (blocks < 255) {
            const std::size_t rest = size - i;
            const __m128i fresh = Load(kLastLanes + rest);
            lanes = _mm_sub_epi8(lanes, _mm_and_si128(_mm_cmpeq_epi8(Load(text + size - kBlock), wanted), fresh));
            last = true;
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    return count;
}

namespace {

// Whether the bytes of `find` between its first and its last match the text at `at`, whose ends match.
// A middle of up to 8 bytes is compared in place, as two words of 4 that overlap, or byte by byte below 4.
inline bool MiddleMatches(const unsigned char* text, std::size_t at, const unsigned char* find, std::size_t findSize) {
    const unsigned char* a = text + at + 1;
    const unsigned char* b = find + 1;
    const std::size_t count = findSize - 2;
    if (count > 8) return Compare(a, b, count) == 0;
    if (count >= 4) {
        std::uint32_t x0, y0, x1, y1;
        std::memcpy(&x0, a, 4);
        std::memcpy(&y0, b, 4);
        std::memcpy(&x1, a + count - 4, 4);
        std::memcpy(&y1, b + count - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Counts the matches among `candidates` (bit i for the position block + i), left to right, skipping those
// before `position`, which it moves past each match.
inline void CountCandidates(const unsigned char* text, const unsigned char* find, std::size_t findSize,
                            std::size_t block, std::uint32_t candidates, std::size_t& position, std::size_t& count) {
    while (candidates != 0) {
        const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(candidates));
        candidates &= candidates - 1;
        if (at >= position && MiddleMatches(text, at, find, findSize)) {
            ++count;
            position = at + findSize;
        }
    }
}

// The matches among `candidates` (bit i for position i) of a search from position 0.
[[gnu::noinline]] std::size_t CountFromCandidates(const unsigned char* text, const unsigned char* find,
                                                  std::size_t findSize, std::uint32_t candidates) {
    std::size_t count = 0;
    std::size_t position = 0;
    CountCandidates(text, find, findSize, 0, candidates, position, count);
    return count;
}

// A text shorter than a block, one position at a time.
[[gnu::noinline]] std::size_t CountInShortText(const unsigned char* text, std::size_t size, const unsigned char* find,
                                               std::size_t findSize) {
    const unsigned char firstByte = find[0], lastByte = find[findSize - 1];
    std::size_t count = 0;
    for (std::size_t at = 0; at + findSize <= size;) {
        if (text[at] == firstByte && text[at + findSize - 1] == lastByte && MiddleMatches(text, at, find, findSize)) {
            ++count;
            at += findSize;
        } else {
            ++at;
        }
    }
    return count;
}

// Fewer than 16 positions (size − findSize + 1) in a text of 16 bytes or more: the positions' first bytes
// are the text's first 16; their last bytes lie in its last 16, which begin 15 − lastCandidate positions
// on. Without a call where no position has both ends, so that a short text pays for nothing more.
inline std::size_t CountInFewPositions(const unsigned char* text, std::size_t size, const unsigned char* find,
                                       std::size_t findSize) {
    const std::size_t lastCandidate = size - findSize;
    const unsigned shift = static_cast<unsigned>(kBlock - 1 - lastCandidate);
    const std::uint32_t positions = (2u << lastCandidate) - 1;
    const unsigned firsts = Mask(_mm_cmpeq_epi8(Load(text), Splat(find[0])));
    const unsigned lasts = Mask(_mm_cmpeq_epi8(Load(text + size - kBlock), Splat(find[findSize - 1])));
    const std::uint32_t candidates = firsts & lasts >> shift & positions;
    return candidates == 0 ? 0 : CountFromCandidates(text, find, findSize, candidates);
}

// 16 positions or more.
[[gnu::noinline]] std::size_t CountInBlocks(const unsigned char* text, std::size_t size, const unsigned char* find,
                                            std::size_t findSize) {
    // Candidates are the positions where both the first and the last byte of `find` match; each is then
    // compared whole. After a match the search resumes past it, so candidates inside it are dropped.
    const __m128i first = Splat(find[0]);
    const __m128i last = Splat(find[findSize - 1]);
    const std::size_t positions = size - findSize + 1;  // the search covers positions 0 to size − findSize
    std::size_t count = 0;
    std::size_t position = 0;  // the first position not yet ruled out
    // One bit per position from `at` on where both ends match.
    auto candidatesAt = [&](std::size_t at) {
        return Mask(_mm_and_si128(_mm_cmpeq_epi8(Load(text + at), first),
                                  _mm_cmpeq_epi8(Load(text + at + findSize - 1), last)));
    };
    // Two blocks a step while they fit, then one.
    std::size_t block = 0;  // start of the candidates being examined
    for (; block + 2 * kBlock <= positions; block += 2 * kBlock) {
        const std::uint32_t candidates = candidatesAt(block) | candidatesAt(block + kBlock) << 16;
        if (candidates != 0) CountCandidates(text, find, findSize, block, candidates, position, count);
    }
    for (; block + kBlock <= positions; block += kBlock) {
        CountCandidates(text, find, findSize, block, candidatesAt(block), position, count);
    }
    // The last 16 positions, those examined already masked off.
    const std::size_t rest = positions - block;
    if (rest != 0) {
        const std::uint32_t fresh = 0xFFFFu << (kBlock - rest) & 0xFFFFu;
        const std::size_t start = positions - kBlock;
        CountCandidates(text, find, findSize, start, candidatesAt(start) & fresh, position, count);
    }
    return count;
}

}  // namespace

std::size_t CountSequence(const unsigned char* text, std::size_t size, const unsigned char* find,
                          std::size_t findSize) {
    if (size < findSize) return 0;
    if (size < kBlock) return CountInShortText(text, size, find, findSize);
    if (size - findSize < kBlock - 1) return CountInFewPositions(text, size, find, findSize);
    return CountInBlocks(text, size, find, findSize);
}

void ReplaceNonPrintable(const unsigned char* text, std::size_t size, unsigned char replacement, unsigned char* out) {
    if (size < kBlock) return plain::ReplaceNonPrintable(text, size, replacement, out);
    const __m128i with = Splat(replacement);
    auto replace = [&](std::size_t at) {
        const __m128i bytes = Load(text + at);
        // As signed bytes, 0x20 to 0x7F are exactly those above 0x1F: 0x80 and above are negative.
        const __m128i keep = _mm_cmpgt_epi8(bytes, Splat(0x1F));
        Store(out + at, _mm_or_si128(_mm_and_si128(keep, bytes), _mm_andnot_si128(keep, with)));
    };
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) replace(i);
    if (i < size) replace(size - kBlock);  // the last block again, ending with the text
}

void EncodeHex(const unsigned char* bytes, std::size_t size, unsigned char* out) {
    if (size < kBlock) return plain::EncodeHex(bytes, size, out);
    const __m128i lowNibble = Splat(0x0F);
    auto encode = [&](std::size_t at) {
        const __m128i v = Load(bytes + at);
        const __m128i high = HexDigitsOf(_mm_and_si128(_mm_srli_epi16(v, 4), lowNibble));
        const __m128i low = HexDigitsOf(_mm_and_si128(v, lowNibble));
        Store(out + 2 * at, _mm_unpacklo_epi8(high, low));
        Store(out + 2 * at + kBlock, _mm_unpackhi_epi8(high, low));
    };
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) encode(i);
    if (i < size) encode(size - kBlock);
}

namespace {

// The bytes of 8 pairs of digits, one in the low byte of each 16-bit lane.
inline __m128i PairValues(const unsigned char* digits) {
    // Each 16-bit lane holds one pair: its first digit in the low byte, its second in the high byte.
    const __m128i v = HexValuesOf(Load(digits));
    return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(v, 8));
}

inline void StoreLow8(unsigned char* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

}  // namespace

void DecodeHex(const unsigned char* digits, std::size_t pairs, unsigned char* out) {
    constexpr std::size_t kHalf = kBlock / 2;
    if (pairs < kHalf) return plain::DecodeHex(digits, pairs, out);
    if (pairs < kBlock) {  // 8 pairs from the start and 8 ending with the text, overlapping
        const __m128i first = PairValues(digits), last = PairValues(digits + 2 * (pairs - kHalf));
        StoreLow8(out, _mm_packus_epi16(first, first));
        StoreLow8(out + pairs - kHalf, _mm_packus_epi16(last, last));
        return;
    }
    auto decode = [&](std::size_t at) {
        Store(out + at, _mm_packus_epi16(PairValues(digits + 2 * at), PairValues(digits + 2 * at + kBlock)));
    };
    std::size_t i = 0;
    for (; i + kBlock <= pairs; i += kBlock) decode(i);
    if (i < pairs) decode(pairs - kBlock);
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

// The run kernels take whole blocks of a text of 16 bytes or more, then one last block that ends with the
// text: its bytes before the rest are known to be in the run, so its first byte out of the run is the
// first of the text. A copying kernel stores the last block whole too; the bytes it stores again are the
// same.
std::size_t RunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,
                       unsigned char third) {
    if (size < kBlock) return plain::RunWithout(text, size, first, second, third);
    const __m128i a = Splat(first), b = Splat(second), c = Splat(third);
    for (std::size_t i = 0;; i = NextBlock(i, size)) {
        const unsigned found = Mask(AnyOf(Load(text + i), a, b, c));
        if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
        if (i + kBlock == size) return size;
    }
}

namespace {

// The copying kernels store each block before they look at it; a block that ends the run is stored too,
// which `out`'s `size` bytes allow. `ends(v)` has a bit for each byte of v that ends the run.
template <typename Ends>
std::size_t CopyRun(const unsigned char* text, std::size_t size, unsigned char* out, Ends ends) {
    for (std::size_t i = 0;; i = NextBlock(i, size)) {
        const __m128i v = Load(text + i);
        Store(out + i, v);
        const unsigned found = ends(v);
        if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
        if (i + kBlock == size) return size;
    }
}

}  // namespace

std::size_t CopyRunWithout(const unsigned char* text, std::size_t size, unsigned char first, unsigned char second,
                           unsigned char third, unsigned char* out) {
    if (size < kBlock) return plain::CopyRunWithout(text, size, first, second, third, out);
    const __m128i a = Splat(first), b = Splat(second), c = Splat(third);
    return CopyRun(text, size, out, [&](__m128i v) { return Mask(AnyOf(v, a, b, c)); });
}

std::size_t CopyUrlKeptRun(const unsigned char* text, std::size_t size, bool keepPlus, unsigned char* out) {
    if (size < kBlock) return plain::CopyUrlKeptRun(text, size, keepPlus, out);
    const __m128i plus = keepPlus ? Splat('+') : Splat('A');  // 'A' is kept anyway
    return CopyRun(text, size, out, [plus](__m128i v) {
        const __m128i letter = InRange(_mm_or_si128(v, Splat(0x20)), 'a', 'z');
        const __m128i digit = InRange(v, '0', '9');
        const __m128i mark =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, Splat('!')), _mm_cmpeq_epi8(v, Splat('*'))),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, Splat('-')), _mm_cmpeq_epi8(v, Splat('.')))),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, Splat('@')), _mm_cmpeq_epi8(v, Splat('_'))),
                                      _mm_cmpeq_epi8(v, plus)));
        return Mask(_mm_or_si128(_mm_or_si128(letter, digit), mark)) ^ 0xFFFFu;
    });
}

std::size_t CopyQuotedPrintableLiterals(const unsigned char* text, std::size_t size, unsigned char* out) {
    if (size < kBlock) return plain::CopyQuotedPrintableLiterals(text, size, out);
    for (std::size_t i = 0;; i = NextBlock(i, size)) {
        const __m128i v = Load(text + i);
        Store(out + i, v);
        const unsigned literals = Mask(_mm_andnot_si128(_mm_cmpeq_epi8(v, Splat('=')), InRange(v, 33, 126)));
        if (literals != 0xFFFFu) {
            const unsigned blanks = Mask(_mm_or_si128(_mm_cmpeq_epi8(v, Splat(' ')), _mm_cmpeq_epi8(v, Splat('\t'))));
            // Whether the byte after each is a literal: the next lane's bit, and for the last lane the byte
            // after the block, where the text goes on.
            const bool literalAfter =
                i + kBlock < size && kQuotedPrintableClasses[text[i + kBlock]] == QuotedPrintableClass::Literal;
            const unsigned nextLiterals = literals >> 1 | (literalAfter ? 0x8000u : 0u);
            const unsigned ends = (literals | (blanks & nextLiterals)) ^ 0xFFFFu;
            if (ends != 0) return i + static_cast<std::size_t>(__builtin_ctz(ends));
        }
        if (i + kBlock == size) return size;
    }
}

}  // namespace texttools::sse2

#endif
