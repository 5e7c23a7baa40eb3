// The SSSE3 kernels of the markup coders, run only where the processor has SSSE3 (the 32-bit library
// assumes SSE2 alone): tag removal moving a chunk's kept bytes together by one shuffle per half.
#include "texttools/markup_simd.h"

#if defined(__i386__) || defined(__x86_64__)
#pragma GCC target("ssse3")
#include <tmmintrin.h>

#include <array>
#include <cstdint>

#include "texttools/markup_tag_chunks.h"

namespace texttools::markup_simd {
namespace {

// For each 8-bit mask: the positions of its set bits, lowest first, as the shuffle that gathers those
// bytes of an 8-byte half to its start; and how many there are.
struct Gather {
    std::array<std::uint8_t, 8> positions;
    std::uint8_t count;
};

constexpr std::array<Gather, 256> kGatherOfMask = [] {
    std::array<Gather, 256> gathers{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        Gather& gather = gathers[mask];
        for (std::uint8_t bit = 0; bit < 8; ++bit) {
            if ((mask >> bit & 1) != 0) gather.positions[gather.count++] = bit;
        }
    }
    return gathers;
}();

// The shuffle for the half of a chunk that starts at byte `offset`.
__m128i GatherOf(unsigned mask, int offset) {
    const __m128i positions = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kGatherOfMask[mask].positions.data()));
    return _mm_add_epi8(positions, _mm_set1_epi8(static_cast<char>(offset)));
}

}  // namespace

TagWalk RemoveTagBlocksSsse3(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth) {
    return WalkTagChunks(text, count, out, depth, [](const unsigned char*, __m128i bytes, unsigned keep, unsigned char* kept) {
        const unsigned low = keep & 0xFF;
        const unsigned high = keep >> 8;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(kept), _mm_shuffle_epi8(bytes, GatherOf(low, 0)));
        const std::size_t lowCount = kGatherOfMask[low].count;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(kept + lowCount), _mm_shuffle_epi8(bytes, GatherOf(high, 8)));
        return lowCount + kGatherOfMask[high].count;
    });
}

}  // namespace texttools::markup_simd
#endif
