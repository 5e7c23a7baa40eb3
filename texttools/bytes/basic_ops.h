// The byte-level operations behind the comparison and ASCII-test methods: plain functions over bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "texttools/bytes/byte_kernels.h"
#include "texttools/byte_text.h"

namespace texttools {
namespace detail {
template <typename Word>
inline Word LoadWord(const unsigned char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
// The order of two little-endian words read from memory, as their bytes compare from the lowest address.
inline int OrderOfWords(std::uint64_t x, std::uint64_t y) {
    return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
}
inline int OrderOfWords(std::uint32_t x, std::uint32_t y) {
    return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
}
// The first `count` bytes (from the size of the word to twice that) as two words that overlap in the middle:
// where the first agree, the bytes the second shares with it agree too.
template <typename Word>
inline int CompareTwoWords(const unsigned char* a, const unsigned char* b, std::size_t count) {
    const Word x = LoadWord<Word>(a), y = LoadWord<Word>(b);
    if (x != y) return OrderOfWords(x, y);
    const Word xLast = LoadWord<Word>(a + count - sizeof(Word)), yLast = LoadWord<Word>(b + count - sizeof(Word));
    return xLast == yLast ? 0 : OrderOfWords(xLast, yLast);
}
}  // namespace detail

// The order of the first of `count` bytes (at most 16) where a and b differ, without a call: the first and
// the last 8 (or 4) bytes as words, whose lowest differing byte, byte-swapped, decides. -1, 0 or 1 as
// plain::Compare answers.
inline int CompareFewBytes(const unsigned char* a, const unsigned char* b, std::size_t count) {
    if (count >= 8) return detail::CompareTwoWords<std::uint64_t>(a, b, count);
    if (count >= 4) return detail::CompareTwoWords<std::uint32_t>(a, b, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Compares two texts as unsigned bytes, each followed by its terminating zero: -1, 0 or 1. A text that
// is a proper prefix of the other compares lower, even where the longer one has a zero byte at that
// point. Reads no byte past the shorter text. The library's own kernel rather than memcmp: in the DLL
// memcmp is the C runtime's, whose speed varies from one Windows to the next. Inline, with short texts
// compared in place: programs compare short texts in loops, where a call is a good part of the time.
inline int CompareBytes(ByteText a, ByteText b) {
    const std::size_t common = a.size < b.size ? a.size : b.size;
    const int order =
        common <= 16 ? CompareFewBytes(a.data, b.data, common) : SelectedKernels().Compare(a.data, b.data, common);
    if (order != 0) return order;
    if (a.size == b.size) return 0;
    return a.size < b.size ? -1 : 1;
}

// Whether a non-empty text passes the ASCII test of `mode`: 0, every byte at most 0x7F; 1, every byte
// from 0x20 to 0x7F; 2, every byte at least 0x20. Any other mode, and the empty text, fail.
bool IsAsciiText(ByteText text, std::int32_t mode);

}  // namespace texttools
