// The SSE2 building blocks of the byte kernels, shared by the files of each instruction set. Compiled for
// SSE2, the baseline, in every file (the higher levels include it ahead of their region and inline it
// into their kernels), and in an unnamed namespace: each file has its own copy.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "texttools/bytes/byte_tables.h"

namespace texttools {
namespace {

constexpr std::size_t kBlock = 16;

inline __m128i Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// A byte in every lane. For a byte known only at run time, through a general register: the compiler's own
// splat without SSSE3 stores the byte and loads it back 4 bytes wide, which stalls on the store.
inline __m128i Splat(unsigned char c) {
    if (__builtin_constant_p(c)) return _mm_set1_epi8(static_cast<char>(c));
    return _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(c * 0x01010101u)), 0);
}
inline unsigned Mask(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// A key of 1, 2, 4, 8 or 16 bytes repeated over the 16 bytes of a register.
inline __m128i SpreadKey(const unsigned char* key, std::size_t keySize) {
    switch (keySize) {
        case 1: return Splat(key[0]);
        case 2: {
            std::uint16_t word;
            std::memcpy(&word, key, sizeof word);
            return _mm_set1_epi16(static_cast<short>(word));
        }
        case 4: {
            std::uint32_t word;
            std::memcpy(&word, key, sizeof word);
            return _mm_set1_epi32(static_cast<int>(word));
        }
        case 8: {
            const __m128i word = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(key));
            return _mm_unpacklo_epi64(word, word);
        }
        default: return Load(key);
    }
}

// All ones in each byte from lo to hi inclusive, as unsigned: v − lo wraps below lo, and what stays at
// most hi − lo saturates to 0 when hi − lo is taken off.
inline __m128i InRange(__m128i v, unsigned char lo, unsigned char hi) {
    const __m128i offset = _mm_sub_epi8(v, Splat(lo));
    return _mm_cmpeq_epi8(_mm_subs_epu8(offset, Splat(static_cast<unsigned char>(hi - lo))), _mm_setzero_si128());
}

// The upper-case hex digit of each nibble (0 to 15).
inline __m128i HexDigitsOf(__m128i nibbles) {
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, Splat(9)), Splat('A' - '0' - 10));
    return _mm_add_epi8(_mm_add_epi8(nibbles, Splat('0')), letters);
}

// The value of each character as a hex digit: c − '0' for a decimal digit, (c | 0x20) − 'a' + 10 for a
// letter a to f in either case, 0 for anything else.
inline __m128i HexValuesOf(__m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i decimal = _mm_sub_epi8(c, Splat('0'));  // 0 to 9 for a digit
    const __m128i isDecimal = _mm_cmpeq_epi8(_mm_subs_epu8(decimal, Splat(9)), zero);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, Splat(0x20)), Splat('a'));  // 0 to 5 for a to f
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_subs_epu8(letter, Splat(5)), zero);
    return _mm_or_si128(_mm_and_si128(isDecimal, decimal), _mm_and_si128(isLetter, _mm_add_epi8(letter, Splat(10))));
}

// Percent decoding's + rule on 16 bytes: with the option, + becomes a space; without it the comparison
// with + finds nothing.
class PlusAsSpace {
  public:
    explicit PlusAsSpace(bool plusIsSpace)
        : plus_(plusIsSpace ? Splat('+') : _mm_setzero_si128()),
          toSpace_(plusIsSpace ? Splat('+' ^ ' ') : _mm_setzero_si128()) {}
    __m128i Apply(__m128i v) const { return _mm_xor_si128(v, _mm_and_si128(_mm_cmpeq_epi8(v, plus_), toSpace_)); }

  private:
    __m128i plus_;
    __m128i toSpace_;
};

// A step of percent decoding that takes one escape: the block's 16 bytes (`spaced`, + rule applied) are
// stored at `written`, those before its first escape (the lowest bit of `escapes`) are kept, that escape
// is decoded, and reading goes on after it. `out` needs room for the 16 bytes, the text for both digits.
inline void DecodeFirstEscape(const unsigned char* text, __m128i spaced, unsigned escapes, unsigned char* out,
                              std::size_t& read, std::size_t& written) {
    Store(out + written, spaced);
    const auto before = static_cast<std::size_t>(__builtin_ctz(escapes));
    read += before;
    written += before;
    out[written++] = static_cast<unsigned char>(kHexValues[text[read + 1]] << 4 | kHexValues[text[read + 2]]);
    read += 3;
}

}  // namespace
}  // namespace texttools
#endif
