// AVX2 kernels where they beat SSSE3: the 4-byte layouts as one byte shuffle per eight pixels (the X
// layouts merged with the kept bytes; the 16-byte masks repeated in both lanes), pictures into 3-byte
// layouts through a shuffle and a word permutation per eight pixels, grey levels spread by lane-wise
// shuffles of a broadcast, and single channels gathered by byte shuffles whose lane order one permutation
// restores, the picture prefetched ahead of them, and blocks of 3-byte pixels loaded as overlapping
// halves, one per lane, and shuffled eight pixels at a time. Streaming, the packed layouts stay with
// SSSE3: out of the caches the wider shuffle gains nothing, while in them (below the streaming size) it
// halves the instructions per pixel. 32 pixels per step, unaligned loads; the stores unaligned, or
// streaming to a destination made aligned first (simd_stores.h). The X layouts, which read the block
// where they write it, align their loop to the block, and in the caches the picture's vectors to it as
// well. The rest of a row goes through the plain kernel.
#include <immintrin.h>

#include <algorithm>
#include <optional>

#include "pixelmemory/kernel_list.h"
#include "pixelmemory/shuffle_masks.h"
#include "pixelmemory/simd_stores.h"
#include "host/simd_target.h"

QZR_TARGET_BEGIN("avx2")

namespace pixelmemory::avx2 {
namespace {

__m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
template <bool Stream>
void Store(std::uint8_t* p, __m256i v) {
    if constexpr (Stream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
}
__m256i Load(const masks::Mask& mask) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data())));
}

constexpr std::size_t kStep = 32;

// The X layouts: colours shuffled into place, the kept byte of each pixel taken from the block by a
// byte blend. The block must be read for its kept bytes, so this pass moves 12 bytes a pixel where a
// plain repacking moves 8. The four layouts differ only in their masks and plain kernel, so their loops
// are one copy for all of them, handed a layout's.
struct KeepingLayout {
    masks::Mask pack, kept;
    PackRow* plain;  // the layout's plain kernel, for the pixels the loops leave
};
template <Layout L>
constexpr KeepingLayout kKeeping = {masks::Pack(LayoutOf(L)), masks::BytesHolding(LayoutOf(L), BlockByte::Kept),
                                    &plain::Pack<L>::Cached};

// Unaligned loads and stores, 32 pixels a loop turn; the rest through the plain kernel.
void KeepingUnaligned(const KeepingLayout& layout, const std::uint8_t* picture, std::uint8_t* block, std::size_t count,
                      std::uint8_t alpha) {
    const __m256i shuffle = Load(layout.pack);
    const __m256i kept = Load(layout.kept);
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, picture += kStep * 4, block += kStep * 4) {
        for (int q = 0; q < 4; ++q) {
            const __m256i colours = _mm256_shuffle_epi8(Load(picture + 32 * q), shuffle);
            Store<false>(block + 32 * q, _mm256_blendv_epi8(colours, Load(block + 32 * q), kept));
        }
    }
    layout.plain(picture, block, count - whole, alpha);
}

// The loop for a 32-byte aligned block and a picture `Offset` pixels past a 32-byte boundary (1 to 7):
// each picture vector is made of two aligned ones, the last 8 - Offset pixels of one and the first
// Offset of the next, by a dword blend and a dword rotation; each aligned vector is loaded once. The
// first vector, whose aligned one would start before the run, is loaded unaligned, and the loop stops
// while the next aligned vector still lies inside the run, so no byte outside it is read. Returns the
// pixels done (0 for a run too short); the rest is the caller's.
template <int Offset>
std::size_t KeepingRealigned(const KeepingLayout& layout, const std::uint8_t* picture, std::uint8_t* block,
                             std::size_t count) {
    static_assert(Offset > 0 && Offset < 8);
    constexpr std::size_t kVector = 8;  // pixels
    // Past `done` pixels, a loop turn reads the aligned vectors up to 32 + 8 - Offset pixels further.
    constexpr std::size_t kTurnReach = kStep + kVector - Offset;
    if (count < kVector + kTurnReach) return 0;
    const __m256i shuffle = Load(layout.pack);
    const __m256i kept = Load(layout.kept);
    // Result dword d is dword d + Offset of the blend (mod 8); the blend takes dwords 0 to Offset - 1
    // from the next aligned vector.
    const __m256i rotation = _mm256_setr_epi32(Offset, (Offset + 1) % 8, (Offset + 2) % 8, (Offset + 3) % 8,
                                               (Offset + 4) % 8, (Offset + 5) % 8, (Offset + 6) % 8, (Offset + 7) % 8);
    constexpr int kFromNext = (1 << Offset) - 1;
    const auto write = [&](std::uint8_t* to, __m256i pixels) {
        const __m256i colours = _mm256_shuffle_epi8(pixels, shuffle);
        _mm256_store_si256(reinterpret_cast<__m256i*>(to),
                           _mm256_blendv_epi8(colours, _mm256_load_si256(reinterpret_cast<const __m256i*>(to)), kept));
    };
    write(block, Load(picture));
    std::size_t done = kVector;
    // The aligned vector that holds the first pixels of the vector at `done`.
    const std::uint8_t* aligned = picture + 4 * (done - Offset);
    __m256i current = _mm256_load_si256(reinterpret_cast<const __m256i*>(aligned));
    for (; done + kTurnReach <= count; done += kStep, aligned += kStep * 4) {
        for (int q = 0; q < 4; ++q) {
            const __m256i next = _mm256_load_si256(reinterpret_cast<const __m256i*>(aligned + 32 * (q + 1)));
            write(block + 4 * done + 32 * q,
                  _mm256_permutevar8x32_epi32(_mm256_blend_epi32(current, next, kFromNext), rotation));
            current = next;
        }
    }
    return done;
}

// The X layouts read the block where they write it, and an unaligned 32-byte load and store of the same
// bytes cross a cache line every other time: at 256 x 256 a block 8, 16 or 24 bytes past a 32-byte
// boundary (the heaps' blocks are 8- or 16-byte aligned) took 1.5 times as long as a block and picture
// both aligned. So the pixels before the block's first 32-byte boundary go through the plain kernel (all
// of them through the unaligned loop when none starts there); the picture's unaligned loads that remain
// still took 1.3 times as long. With `realign`, for a pass in the caches, the picture's vectors are then
// built from aligned loads when the picture is a whole number of pixels off its own boundary: 1.2 times
// as long. Out of the caches that was up to 4 % slower than the unaligned loads, which stay there. Not
// inlined: one copy for the four layouts.
[[gnu::noinline]] void PackKeeping(const KeepingLayout& layout, const std::uint8_t* picture, std::uint8_t* block,
                                   std::size_t count, std::uint8_t alpha, bool realign) {
    const std::optional<std::size_t> head = PixelsBeforeAlignment(block, 4, 32);
    if (!head) {
        KeepingUnaligned(layout, picture, block, count, alpha);
        return;
    }
    const std::size_t before = std::min(*head, count);
    layout.plain(picture, block, before, alpha);
    picture += 4 * before, block += 4 * before, count -= before;
    const std::uintptr_t misalignment = reinterpret_cast<std::uintptr_t>(picture) % 32;
    std::size_t done = 0;
    if (realign && misalignment % 4 == 0) {
        switch (misalignment / 4) {
            case 1: done = KeepingRealigned<1>(layout, picture, block, count); break;
            case 2: done = KeepingRealigned<2>(layout, picture, block, count); break;
            case 3: done = KeepingRealigned<3>(layout, picture, block, count); break;
            case 4: done = KeepingRealigned<4>(layout, picture, block, count); break;
            case 5: done = KeepingRealigned<5>(layout, picture, block, count); break;
            case 6: done = KeepingRealigned<6>(layout, picture, block, count); break;
            case 7: done = KeepingRealigned<7>(layout, picture, block, count); break;
            default: break;  // aligned as the block: the unaligned loop's loads are aligned
        }
    }
    KeepingUnaligned(layout, picture + 4 * done, block + 4 * done, count - done, alpha);
}

// A 4-byte layout with an alpha byte or none kept, eight pixels a shuffle: into the picture, or from it
// with the alpha value ORed in.
template <Layout L>
void Unpack4(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    static_assert(LayoutOf(L).bytesPerPixel == 4);
    static constexpr masks::Mask kMask = masks::Unpack(LayoutOf(L));
    const __m256i shuffle = Load(kMask);
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, block += kStep * 4, picture += kStep * 4) {
        for (int q = 0; q < 4; ++q) Store<false>(picture + 32 * q, _mm256_shuffle_epi8(Load(block + 32 * q), shuffle));
    }
    plain::Unpack<L>::Cached(block, picture, count - whole);
}

// The mask of `mask` for the same bytes `offset` bytes further on in its source.
constexpr masks::Mask Shifted(masks::Mask mask, int offset) {
    for (std::uint8_t& index : mask) {
        if (index != masks::kZero) index = static_cast<std::uint8_t>(index + offset);
    }
    return mask;
}

// Eight 3-byte pixels from `block` into picture pixels.
inline void UnpackEight3(const std::uint8_t* block, std::uint8_t* picture, __m256i shuffle) {
    const __m256i bytes =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8)), 1);
    Store<false>(picture, _mm256_shuffle_epi8(bytes, shuffle));
}

// A 3-byte layout, eight pixels a shuffle: their 24 bytes loaded as two overlapping halves, bytes 0-15
// in the low lane and 8-23 in the high one, so that each lane holds its four pixels whole and no byte
// past the 24 is read.
template <Layout L>
void Unpack3(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    static_assert(LayoutOf(L).bytesPerPixel == 3);
    static constexpr masks::Mask kLow = masks::Unpack(LayoutOf(L));
    static constexpr masks::Mask kHigh = Shifted(kLow, 4);
    const __m256i shuffle = _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLow.data())),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHigh.data())));
    constexpr std::size_t kPixels = 8;
    std::size_t i = 0;
    for (; i + 4 * kPixels <= count; i += 4 * kPixels, block += 4 * kPixels * 3, picture += 4 * kPixels * 4) {
        for (int q = 0; q < 4; ++q) UnpackEight3(block + 24 * q, picture + 32 * q, shuffle);
    }
    for (; i + kPixels <= count; i += kPixels, block += kPixels * 3, picture += kPixels * 4)
        UnpackEight3(block, picture, shuffle);
    plain::Unpack<L>::Cached(block, picture, count - i);
}

template <Layout L>
void Pack4(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    constexpr PackedLayout layout = LayoutOf(L);
    static_assert(layout.bytesPerPixel == 4 && LayoutHasAlpha(layout));
    static constexpr masks::Mask kMask = masks::Pack(layout);
    static constexpr masks::Mask kAlpha = masks::BytesHolding(layout, BlockByte::Alpha);
    const __m256i shuffle = Load(kMask);
    const __m256i alphaBytes = _mm256_and_si256(_mm256_set1_epi8(static_cast<char>(alpha)), Load(kAlpha));
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, picture += kStep * 4, block += kStep * 4) {
        for (int q = 0; q < 4; ++q) {
            Store<false>(block + 32 * q,
                         _mm256_or_si256(_mm256_shuffle_epi8(Load(picture + 32 * q), shuffle), alphaBytes));
        }
    }
    plain::Pack<L>::Cached(picture, block, count - whole, alpha);
}

// A 3-byte layout: each half shuffles its four pixels into its first 12 bytes, a word permutation lays
// the 24 bytes end to end, and the block takes all 32 bytes of the vector, the last 8 overwritten by the
// next eight pixels: one store per eight pixels. That needs 8 bytes of room past the 24, so the last
// pixels (up to 10) go through the plain kernel.
template <Layout L>
void Pack3(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    static_assert(LayoutOf(L).bytesPerPixel == 3);
    static constexpr masks::Mask kMask = masks::Pack(LayoutOf(L));
    const __m256i shuffle = Load(kMask);
    const __m256i order = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    constexpr std::size_t kPixels = 8;
    std::size_t i = 0;
    for (; i + 4 * kPixels + 3 <= count; i += 4 * kPixels, picture += 4 * kPixels * 4, block += 4 * kPixels * 3) {
        for (int q = 0; q < 4; ++q) {
            const __m256i packed =
                _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Load(picture + 32 * q), shuffle), order);
            Store<false>(block + 24 * q, packed);
        }
    }
    for (; i + kPixels + 3 <= count; i += kPixels, picture += kPixels * 4, block += kPixels * 3) {
        Store<false>(block, _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Load(picture), shuffle), order));
    }
    plain::Pack<L>::Cached(picture, block, count - i, alpha);
}

// The picture bytes of four grey levels from `firstLevel` on, out of 16 levels broadcast to both lanes.
constexpr masks::Mask GreySpread(int firstLevel) {
    masks::Mask mask{};
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < 3; ++c) mask[4 * p + c] = static_cast<std::uint8_t>(firstLevel + p);
        mask[4 * p + 3] = masks::kZero;
    }
    return mask;
}

template <bool Stream>
void GreyBytes(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count) {
    static constexpr masks::Mask kLevels0To3 = GreySpread(0), kLevels4To7 = GreySpread(4), kLevels8To11 = GreySpread(8),
                                 kLevels12To15 = GreySpread(12);
    // Per 16 levels: levels 0-3 and 4-7 (lanes 0 and 1) make the first 32 bytes, 8-11 and 12-15 the next.
    const __m256i spreads[2] = {
        _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLevels0To3.data())),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLevels4To7.data()))),
        _mm256_setr_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLevels8To11.data())),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLevels12To15.data()))),
    };
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, grey += kStep, picture += kStep * 4) {
        for (int half = 0; half < 2; ++half) {
            const __m256i levels =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + 16 * half)));
            Store<Stream>(picture + 64 * half, _mm256_shuffle_epi8(levels, spreads[0]));
            Store<Stream>(picture + 64 * half + 32, _mm256_shuffle_epi8(levels, spreads[1]));
        }
    }
    plain::Grey::Cached(grey, picture, count - whole);
}

// How far ahead of its loads a channel kernel asks for the picture's next two cache lines. The channel
// reads four bytes for each it writes, so its speed is how fast the picture arrives; measured against
// the processor's own prefetching alone, asking 1 KiB ahead is 1.05 to 1.2 times faster at 3840 x 2160
// (the picture from memory) and no slower at 256 x 256 (from the second-level cache); 4 KiB ahead is
// slower there. A prefetch past the picture's end is harmless: it never faults.
constexpr std::size_t kChannelPrefetchBytes = 1024;

template <int C, bool Stream>
void ChannelBytes(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    static constexpr masks::Mask kSlots[4] = {masks::ChannelInto(C, 0), masks::ChannelInto(C, 1),
                                              masks::ChannelInto(C, 2), masks::ChannelInto(C, 3)};
    const __m256i gather[4] = {Load(kSlots[0]), Load(kSlots[1]), Load(kSlots[2]), Load(kSlots[3])};
    // Vector q leaves the bytes of its first four pixels in dword q of lane 0 and of its last four in dword
    // q of lane 1: this puts them in pixel order.
    const __m256i laneOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // 32 channel bytes from the 128 picture bytes at `from`.
    const auto gathered = [&](const std::uint8_t* from) {
        __m256i bytes = _mm256_shuffle_epi8(Load(from), gather[0]);
        for (int q = 1; q < 4; ++q) bytes = _mm256_or_si256(bytes, _mm256_shuffle_epi8(Load(from + 32 * q), gather[q]));
        return _mm256_permutevar8x32_epi32(bytes, laneOrder);
    };
    // Two steps a loop turn: the loop's own instructions are a fifth of a step's.
    std::size_t i = 0;
    for (; i + 2 * kStep <= count; i += 2 * kStep, picture += 2 * kStep * 4, channel += 2 * kStep) {
        for (int line = 0; line < 4; ++line) {
            _mm_prefetch(reinterpret_cast<const char*>(picture + kChannelPrefetchBytes + 64 * line), _MM_HINT_T0);
        }
        Store<Stream>(channel, gathered(picture));
        Store<Stream>(channel + kStep, gathered(picture + kStep * 4));
    }
    if (i + kStep <= count) {
        _mm_prefetch(reinterpret_cast<const char*>(picture + kChannelPrefetchBytes), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(picture + kChannelPrefetchBytes + 64), _MM_HINT_T0);
        Store<Stream>(channel, gathered(picture));
        i += kStep, picture += kStep * 4, channel += kStep;
    }
    plain::Channel<C>::Cached(picture, channel, count - i);
}

}  // namespace

template <Layout L>
void Unpack<L, true>::Cached(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    if constexpr (LayoutOf(L).bytesPerPixel == 3) {
        Unpack3<L>(block, picture, count);
    } else {
        Unpack4<L>(block, picture, count);
    }
}

template <Layout L, bool Keeps>
void Pack<L, Keeps>::Cached(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    if constexpr (KindOf(L) == LayoutKind::ThreeBytes) {
        Pack3<L>(picture, block, count, alpha);
    } else {
        Pack4<L>(picture, block, count, alpha);
    }
}

// In the caches with the picture's vectors realigned; out of them without (see PackKeeping).
template <Layout L>
void Pack<L, true>::Cached(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    PackKeeping(kKeeping<L>, picture, block, count, alpha, /*realign=*/true);
}

template <Layout L>
void Pack<L, true>::Streaming(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    PackKeeping(kKeeping<L>, picture, block, count, alpha, /*realign=*/false);
}

void Grey::Cached(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count) {
    GreyBytes<false>(grey, picture, count);
}

void Grey::Streaming(const std::uint8_t* grey, std::uint8_t* picture, std::size_t count) {
    RunAligned<1, 4, 32>(plain::Grey::Cached, GreyBytes<false>, GreyBytes<true>, grey, picture, count);
}

// Cached stores too go to a 32-byte aligned destination: a host's block is 16-byte aligned, and half
// the unaligned 32-byte stores into it would straddle two cache lines.
template <int C>
void Channel<C>::Cached(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    RunAligned<4, 1, 32>(plain::Channel<C>::Cached, ChannelBytes<C, false>, ChannelBytes<C, false>, picture, channel,
                         count);
}

template <int C>
void Channel<C>::Streaming(const std::uint8_t* picture, std::uint8_t* channel, std::size_t count) {
    RunAligned<4, 1, 32>(plain::Channel<C>::Cached, ChannelBytes<C, false>, ChannelBytes<C, true>, picture, channel,
                         count);
}

PIXELMEMORY_INSTANTIATE_KERNELS()

}  // namespace pixelmemory::avx2

QZR_TARGET_END()
