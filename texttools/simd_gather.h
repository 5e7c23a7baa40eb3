// Moving the bytes of 16 that a mask keeps together, by SSSE3's byte shuffle, for the kernels that drop
// bytes (tag removal, the ISO 8859-1 encoder, percent decoding). The functions carry SSSE3 as their own
// target and are always inlined, so they exist only inside the kernels of SSSE3 and above that call them
// (a call from code of a lower level fails to compile) and no copy of them is left for the linker to
// share with other code; the table is data, one copy for them all.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#include <tmmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace texttools {

// For each 8-bit mask, the shuffles that gather the bytes of its set bits, lowest first, to the start of
// the low or the high half of 16 bytes (positions 0 to 7 or 8 to 15), and how many they are. Entries of
// 8 bytes apart, so that a mask indexes them without arithmetic.
struct GatherTables {
    std::array<std::array<std::uint8_t, 8>, 256> lowHalf;
    std::array<std::array<std::uint8_t, 8>, 256> highHalf;
    std::array<std::uint8_t, 256> count;
};

inline constexpr GatherTables kGatherOfMask = [] {
    GatherTables tables{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        std::uint8_t count = 0;
        for (std::uint8_t bit = 0; bit < 8; ++bit) {
            if ((mask >> bit & 1) == 0) continue;
            tables.lowHalf[mask][count] = bit;
            tables.highHalf[mask][count] = static_cast<std::uint8_t>(bit + 8);
            ++count;
        }
        tables.count[mask] = count;
    }
    return tables;
}();

namespace {

#define QZR_GATHER_FUNCTION [[gnu::always_inline, gnu::target("ssse3")]] inline

QZR_GATHER_FUNCTION __m128i LoadGather(const std::array<std::uint8_t, 8>& positions) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(positions.data()));
}

// Writes the bytes of the 16 in `bytes` whose bits are set in `keep` to `out`, in order, by one shuffle
// per half; answers how many. Stores up to 8 bytes past them.
QZR_GATHER_FUNCTION std::size_t GatherKept(__m128i bytes, unsigned keep, unsigned char* out) {
    const unsigned low = keep & 0xFF;
    const unsigned high = keep >> 8 & 0xFF;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, LoadGather(kGatherOfMask.lowHalf[low])));
    const std::size_t lowCount = kGatherOfMask.count[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + lowCount),
                     _mm_shuffle_epi8(bytes, LoadGather(kGatherOfMask.highHalf[high])));
    return lowCount + kGatherOfMask.count[high];
}

#undef QZR_GATHER_FUNCTION

}  // namespace
}  // namespace texttools
#endif
