// SSSE3 kernels: every packed layout is one byte shuffle (pshufb) per four pixels, with the 3-byte
// layouts regrouped by byte alignment (palignr), and a single channel one shuffle per four pixels too.
// 16 pixels per step, unaligned loads; the stores unaligned, or streaming to a destination made aligned
// first (simd_stores.h). The rest of a row goes through the plain kernel.
#include <tmmintrin.h>

#include "pixelmemory/kernel_list.h"
#include "pixelmemory/shuffle_masks.h"
#include "pixelmemory/simd_stores.h"

#include "pixelmemory/simd128_access.h"
#include "host/simd_target.h"

// Converts rows of pixels between packed blocks and 4-byte pictures, and extracts single channels,
// 16 pixels per loop turn. Masks built at compile time from the layout table carry the byte order,
// so one kernel body serves every layout of the same pixel size. The Cached and Streaming entry
// points share these bodies and differ in the store they select; Streaming goes through
// RunAligned, which is handed the plain, unaligned and streaming forms. Streaming stores are
// weakly ordered, so another thread can rely on them only after a store fence such as
// sse2::FenceStreamingStores.
QZR_TARGET_BEGIN("ssse3")

namespace pixelmemory::ssse3 {
namespace {

using pixelmemory::Load;
__m128i Load(const masks::Mask& mask) { return Load(mask.data()); }

// Sixteen pixels fill whole registers on both sides: 64 picture bytes are four, and 48 bytes of a
// 3-byte layout are three.
constexpr std::size_t kStep = 16;  // pixels per loop turn

template <Layout L, bool Stream>
void UnpackBytes(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    constexpr PackedLayout layout = LayoutOf(L);
    // Must agree with the plain kernel, including the zero in each fourth picture byte. For RGB,
    // the blue of pixel 1 moves from block byte 5 to picture byte 4.
    static constexpr masks::Mask kMask = masks::Unpack(layout);
    const __m128i shuffle = Load(kMask);
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, block += kStep * layout.bytesPerPixel, picture += kStep * 4) {
        if constexpr (layout.bytesPerPixel == 4) {
            for (int q = 0; q < 4; ++q)
                Store<Stream>(picture + 16 * q, _mm_shuffle_epi8(Load(block + 16 * q), shuffle));
        } else {
            // 48 block bytes: pixels 0-3 at byte 0, 4-7 at 12, 8-11 at 24, 12-15 at 36.
            const __m128i a = Load(block), b = Load(block + 16), c = Load(block + 32);
            Store<Stream>(picture, _mm_shuffle_epi8(a, shuffle));
            // Takes bytes 12 to 27 of the 48, which puts pixel 4 at byte 0, where the shared mask
            // expects the first pixel.
            Store<Stream>(picture + 16, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), shuffle));
            Store<Stream>(picture + 32, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), shuffle));
            // Shifting c brings byte 36 to the front. A load at block + 36 would run to byte 51,
            // past the 48 bytes of this step.
            Store<Stream>(picture + 48, _mm_shuffle_epi8(_mm_srli_si128(c, 4), shuffle));
        }
    }
    // The loop has advanced both pointers, so the tail starts where it stopped: for 37 pixels, 32
    // are done and 5 remain.
    plain::Unpack<L>::Cached(block, picture, count - whole);
}

template <Layout L, bool Stream>
void PackBytes(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    constexpr PackedLayout layout = LayoutOf(L);
    static constexpr masks::Mask kMask = masks::Pack(layout);
    static constexpr masks::Mask kAlpha = masks::BytesHolding(layout, BlockByte::Alpha);
    static constexpr masks::Mask kKept = masks::BytesHolding(layout, BlockByte::Kept);
    const __m128i shuffle = Load(kMask);
    // With alpha 0x80 and ARGB, bytes 0, 4, 8 and 12 hold 0x80 and the rest are zero. The later OR
    // works only because the pack shuffle leaves zero in those positions.
    const __m128i alphaBytes = _mm_and_si128(_mm_set1_epi8(static_cast<char>(alpha)), Load(kAlpha));
    // Testing the two ends is enough because the layout table puts a kept byte first or last;
    // 3-byte layouts have None in bytes[3].
    constexpr bool kKeepsBytes = layout.bytes[0] == BlockByte::Kept || layout.bytes[3] == BlockByte::Kept;
    const __m128i kept = Load(kKept);
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, picture += kStep * 4, block += kStep * layout.bytesPerPixel) {
        const __m128i p0 = _mm_shuffle_epi8(Load(picture), shuffle);
        const __m128i p1 = _mm_shuffle_epi8(Load(picture + 16), shuffle);
        const __m128i p2 = _mm_shuffle_epi8(Load(picture + 32), shuffle);
        const __m128i p3 = _mm_shuffle_epi8(Load(picture + 48), shuffle);
        // Each shuffled register carries 12 useful bytes, and its top four must be zero for the
        // ORs to join neighbours.
        if constexpr (layout.bytesPerPixel == 3) {
            // Four runs of 12 bytes into 48 consecutive bytes.
            Store<Stream>(block, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
            // The last 8 bytes of p1 meet the first 8 of p2; the stores on either side split 12 +
            // 4 and 4 + 12.
            Store<Stream>(block + 16, _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
            Store<Stream>(block + 32, _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
        } else {
            const __m128i packed[4] = {p0, p1, p2, p3};
            for (int q = 0; q < 4; ++q) {
                __m128i out = _mm_or_si128(packed[q], alphaBytes);
                if constexpr (kKeepsBytes) {
                    // The block's old bytes have to be read before the store, which overwrites all
                    // 16.
                    out = _mm_or_si128(out, _mm_and_si128(Load(block + 16 * q), kept));
                }
                Store<Stream>(block + 16 * q, out);
            }
        }
    }
    plain::Pack<L>::Cached(picture, block, count - whole, alpha);
}

// How far ahead of its loads a channel kernel asks for the picture's next cache line (as the AVX2 one).
constexpr std::size_t kChannelPrefetchBytes = 1024;

// One channel of 16 pixels: each group of four shuffled into its own 4 bytes, the groups ORed together.
template <int C, bool Stream>
void ChannelBytes(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    // The four masks fill disjoint slots and zero the rest, so the ORs cannot mix groups. For
    // channel 2, pixel 5 has its byte at picture byte 22 and lands in channel byte 5.
    static constexpr masks::Mask kSlots[4] = {masks::ChannelInto(C, 0), masks::ChannelInto(C, 1),
                                              masks::ChannelInto(C, 2), masks::ChannelInto(C, 3)};
    const __m128i gather[4] = {Load(kSlots[0]), Load(kSlots[1]), Load(kSlots[2]), Load(kSlots[3])};
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, picture += kStep * 4, channel += kStep) {
        // A turn reads 64 bytes, so this is 16 turns ahead. Near the end of the picture the
        // address lies beyond it, which a prefetch hint tolerates without faulting.
        _mm_prefetch(reinterpret_cast<const char*>(picture + kChannelPrefetchBytes), _MM_HINT_T0);
        __m128i bytes = _mm_shuffle_epi8(Load(picture), gather[0]);
        for (int q = 1; q < 4; ++q) bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(Load(picture + 16 * q), gather[q]));
        Store<Stream>(channel, bytes);
    }
    plain::Channel<C>::Cached(picture, channel, count - whole);
}

}  // namespace

template <Layout L>
void Unpack<L, true>::Cached(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    UnpackBytes<L, false>(block, picture, count);
}

template <Layout L>
void Unpack<L, true>::Streaming(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    // Streaming stores need a 16-byte aligned address. Steps of 4 picture bytes reach one only
    // from an address that is a multiple of 4.
    RunAligned<LayoutOf(L).bytesPerPixel, 4, 16>(plain::Unpack<L>::Cached, UnpackBytes<L, false>, UnpackBytes<L, true>,
                                                 block, picture, count);
}

template <Layout L, bool Streams>
void Pack<L, Streams>::Cached(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    PackBytes<L, false>(picture, block, count, alpha);
}

// A partial specialisation inherits nothing from the general template, so Cached has to be defined
// again here.
template <Layout L>
void Pack<L, true>::Cached(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    PackBytes<L, false>(picture, block, count, alpha);
}

template <Layout L>
void Pack<L, true>::Streaming(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    // With 3-byte pixels every start address reaches a 16-byte boundary within 15 pixels: from
    // remainder 1, five pixels add 15 bytes.
    RunAligned<4, LayoutOf(L).bytesPerPixel, 16>(plain::Pack<L>::Cached, PackBytes<L, false>, PackBytes<L, true>,
                                                 picture, block, count, alpha);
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

// The member templates are defined in this source file, so other files can link to them only
// through these instantiations, which must follow the definitions.
PIXELMEMORY_INSTANTIATE_KERNELS()

}  // namespace pixelmemory::ssse3

QZR_TARGET_END()
