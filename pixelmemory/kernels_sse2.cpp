// SSE2 kernels: grey levels spread into pixels by byte interleaving,
// and single channels gathered by shifts and saturating packs. 16 pixels per step, unaligned loads; the
// stores unaligned, or streaming to a destination made aligned first (simd_stores.h). The rest of a row
// goes through the plain kernel.
#include <emmintrin.h>

#include "pixelmemory/kernel_list.h"
#include "pixelmemory/simd_stores.h"

#include "pixelmemory/simd128_access.h"

namespace pixelmemory {
namespace sse2 {
namespace {

constexpr std::size_t kStep = 16;

template <bool Stream>
void GreyBytes(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count) {
    const __m128i zero = _mm_setzero_si128();
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, grey += kStep, picture += kStep * 4) {
        const __m128i levels = Load(grey);
        // Level pairs (g, g) and (g, 0), then interleaved as words: g g g 0 per pixel.
        const __m128i twiceLow = _mm_unpacklo_epi8(levels, levels), twiceHigh = _mm_unpackhi_epi8(levels, levels);
        const __m128i zeroLow = _mm_unpacklo_epi8(levels, zero), zeroHigh = _mm_unpackhi_epi8(levels, zero);
        Store<Stream>(picture, _mm_unpacklo_epi16(twiceLow, zeroLow));
        Store<Stream>(picture + 16, _mm_unpackhi_epi16(twiceLow, zeroLow));
        Store<Stream>(picture + 32, _mm_unpacklo_epi16(twiceHigh, zeroHigh));
        Store<Stream>(picture + 48, _mm_unpackhi_epi16(twiceHigh, zeroHigh));
    }
    plain::Grey::Cached(grey, picture, count - whole);
}

template <int C, bool Stream>
void ChannelBytes(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    const __m128i low = _mm_set1_epi32(0xFF);
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, picture += kStep * 4, channel += kStep) {
        // The channel as one 32-bit value per pixel, 0 to 255, so the signed packs never saturate.
        __m128i values[4];
        for (int q = 0; q < 4; ++q) values[q] = _mm_and_si128(_mm_srli_epi32(Load(picture + 16 * q), 8 * C), low);
        const __m128i words0 = _mm_packs_epi32(values[0], values[1]);
        const __m128i words1 = _mm_packs_epi32(values[2], values[3]);
        Store<Stream>(channel, _mm_packus_epi16(words0, words1));
    }
    plain::Channel<C>::Cached(picture, channel, count - whole);
}

}  // namespace

void Grey::Cached(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count) {
    GreyBytes<false>(grey, picture, count);
}

void Grey::Streaming(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count) {
    RunAligned<1, 4, 16>(plain::Grey::Cached, GreyBytes<false>, GreyBytes<true>, grey, picture, count);
}

template <int C>
void Channel<C>::Cached(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    ChannelBytes<C, false>(picture, channel, count);
}

template <int C>
void Channel<C>::Streaming(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    RunAligned<4, 1, 16>(plain::Channel<C>::Cached, ChannelBytes<C, false>, ChannelBytes<C, true>, picture, channel,
                         count);
}

PIXELMEMORY_INSTANTIATE_CHANNELS()

void FenceStreamingStores() { _mm_sfence(); }

}  // namespace sse2
}  // namespace pixelmemory
