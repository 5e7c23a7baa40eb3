// The SSE2 kernels of the HTML coders and of tag removal. Unaligned loads and stores only:
// host strings start one byte into their storage and blocks may lie anywhere.
#include "texttools/markup/markup_simd.h"

#include <cstdint>

#include "texttools/markup/entity_table.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define QZR_MARKUP_SSE2 1
#include "texttools/markup/markup_tag_chunks.h"
#include "texttools/markup/markup_tag_walk.h"
#endif

#if defined(QZR_MARKUP_SSE2)
namespace texttools::markup_simd::sse2 {

const unsigned char* FindEitherByte(const unsigned char* start, const unsigned char* end, unsigned char a,
                                    unsigned char b) {
    const __m128i wantA = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wantB = _mm_set1_epi8(static_cast<char>(b));
    const unsigned char* p = start;
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB)));
        // The lowest set bit is the lowest address, so the first match wins whichever of the two
        // bytes it is.
        if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
    }
    // Fewer than 16 bytes are left, and a block load here would read past `end`.
    for (; p != end; ++p) {
        if (*p == a || *p == b) return p;
    }
    return end;
}

namespace {

// All ones in the lanes of `block` that the HTML encoder does not pass unchanged: 0x80 and above, and
// the units below with a row in the entity table.
__m128i LanesToEncode(__m128i block) {
    // Masking and comparing with zero keeps the test unsigned. SSE2 compares 16-bit lanes for
    // order as signed only, which would take units from 0x8000 up as negative and so as below
    // 0x80. For 0x00E9 the mask leaves 0x80, the lane is not zero, and the inversion below turns
    // it to all ones.
    __m128i stops = _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                    _mm_setzero_si128());  // below 0x80
    stops = _mm_xor_si128(stops, _mm_set1_epi16(-1));
    for (const char16_t unit : kAsciiUnitsWithRow) {
        stops = _mm_or_si128(stops, _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(unit))));
    }
    return stops;
}

// The same as bits, two per unit.
unsigned UnitsToEncode(__m128i block) { return static_cast<unsigned>(_mm_movemask_epi8(LanesToEncode(block))); }

// The range check must come first, as it keeps the table index below 0x80. The tails of the loops
// use this where the blocks use LanesToEncode, so both must give the same answer for each unit.
bool PassesUnchanged(unsigned unit) { return unit < 0x80 && kAsciiPassesUnchanged[unit]; }

}  // namespace

std::size_t CopyUnitsToEncode(const unsigned char* units, std::size_t count, unsigned char* out) {
    std::size_t done = 0;
    for (; done + 8 <= count; done += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done), block);
        if (const unsigned found = UnitsToEncode(block); found != 0)
            return done + static_cast<std::size_t>(__builtin_ctz(found)) / 2;
    }
    for (; done < count; ++done) {
        if (!PassesUnchanged(units[2 * done] | units[2 * done + 1] << 8)) return done;
        out[2 * done] = units[2 * done];
        out[2 * done + 1] = units[2 * done + 1];
    }
    return count;
}

// Reads 32 bytes whatever they hold, so 16 units must be there. Bit i stands for unit i, and the
// upper 16 bits stay 0.
std::uint32_t MaskUnitsToEncode(const unsigned char* units) {
    const __m128i low = LanesToEncode(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units)));
    const __m128i high = LanesToEncode(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 16)));
    // All-ones lanes pack to all-ones bytes, zero lanes to zero bytes: a bit a unit.
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}

std::uint64_t WeighUnitsToEncode(const unsigned char* units, std::size_t count, unsigned asciiWeight,
                                 unsigned otherWeight) {
    // Eight counters of 16 bits, one a lane, each taking a unit's weight; added into the total before
    // they can wrap around.
    const unsigned heaviest = asciiWeight > otherWeight ? asciiWeight : otherWeight;
    const std::size_t blocksPerRound = heaviest != 0 ? 0xFFFF / heaviest : 0xFFFF;
    const __m128i asciiWeights = _mm_set1_epi16(static_cast<short>(asciiWeight));
    const __m128i otherWeights = _mm_set1_epi16(static_cast<short>(otherWeight));
    std::uint64_t total = 0;
    std::size_t done = 0;
    while (done + 8 <= count) {
        __m128i counters = _mm_setzero_si128();
        for (std::size_t blocks = 0; blocks < blocksPerRound && done + 8 <= count; ++blocks, done += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
            const __m128i toEncode = LanesToEncode(block);
            const __m128i ascii =
                _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
            // The five are the lanes to encode below 0x80, the others those at 0x80 and above.
            const __m128i weights =
                _mm_or_si128(_mm_and_si128(ascii, asciiWeights), _mm_andnot_si128(ascii, otherWeights));
            counters = _mm_add_epi16(counters, _mm_and_si128(toEncode, weights));
        }
        alignas(16) std::uint16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counters);
        for (std::uint16_t lane : lanes) total += lane;
    }
    for (; done < count; ++done) {
        const unsigned unit = units[2 * done] | units[2 * done + 1] << 8;
        if (!PassesUnchanged(unit)) total += unit < 0x80 ? asciiWeight : otherWeight;
    }
    return total;
}

// Lanes start at even offsets from `units`, so bytes that match across two neighbouring units are
// not found. Answers `count` when the unit is absent.
std::size_t FindUnit(const unsigned char* units, std::size_t count, char16_t unit) {
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    std::size_t done = 0;
    for (; done + 8 <= count; done += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted));
        if (found != 0) return done + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found))) / 2;
    }
    for (; done < count; ++done) {
        if ((units[2 * done] | units[2 * done + 1] << 8) == unit) return done;
    }
    return count;
}

TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth) {
    // Without a shuffle the kept bytes move by runs, 16 bytes a store: text runs between tags are short.
    return WalkTagChunks<Chunk16>(
        text, count, out, depth, [](const unsigned char* chunk, __m128i, unsigned keep, unsigned char* kept) {
            std::size_t written = 0;
            while (keep != 0) {
                const int start = __builtin_ctz(keep);
                const int length = __builtin_ctz(~(keep >> start));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + written),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + start)));
                written += static_cast<std::size_t>(length);
                keep &= ~0u << (start + length);
            }
            return written;
        });
}
}  // namespace texttools::markup_simd::sse2
#endif
