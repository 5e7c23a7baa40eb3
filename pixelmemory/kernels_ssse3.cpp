// SSSE3 kernels: every packed layout is one byte shuffle (pshufb) per four pixels, with the 3-byte
// layouts regrouped by byte alignment (palignr). 16 pixels per step, unaligned loads and stores only;
// the rest of a row goes through the plain kernel.
#include <tmmintrin.h>

#include "pixelmemory/kernels.h"
#include "pixelmemory/shuffle_masks.h"

#pragma GCC target("ssse3")

namespace pixelmemory {
namespace {

__m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
__m128i Load(const masks::Mask& mask) { return Load(mask.data()); }

constexpr std::size_t kStep = 16;  // pixels per loop turn

template <Layout L>
void Unpack(const std::uint8_t* block, std::uint8_t* picture, std::size_t count) {
    constexpr PackedLayout layout = LayoutOf(L);
    static constexpr masks::Mask kMask = masks::Unpack(layout);
    const __m128i shuffle = Load(kMask);
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, block += kStep * layout.bytesPerPixel, picture += kStep * 4) {
        if constexpr (layout.bytesPerPixel == 4) {
            for (int q = 0; q < 4; ++q) Store(picture + 16 * q, _mm_shuffle_epi8(Load(block + 16 * q), shuffle));
        } else {
            // 48 block bytes: pixels 0-3 at byte 0, 4-7 at 12, 8-11 at 24, 12-15 at 36.
            const __m128i a = Load(block), b = Load(block + 16), c = Load(block + 32);
            Store(picture, _mm_shuffle_epi8(a, shuffle));
            Store(picture + 16, _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), shuffle));
            Store(picture + 32, _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), shuffle));
            Store(picture + 48, _mm_shuffle_epi8(_mm_srli_si128(c, 4), shuffle));
        }
    }
    kPlainKernels.unpack[static_cast<int>(L)](block, picture, count - whole);
}

template <Layout L>
void Pack(const std::uint8_t* picture, std::uint8_t* block, std::size_t count, std::uint8_t alpha) {
    constexpr PackedLayout layout = LayoutOf(L);
    static constexpr masks::Mask kMask = masks::Pack(layout);
    static constexpr masks::Mask kAlpha = masks::BytesHolding(layout, BlockByte::Alpha);
    static constexpr masks::Mask kKept = masks::BytesHolding(layout, BlockByte::Kept);
    const __m128i shuffle = Load(kMask);
    const __m128i alphaBytes = _mm_and_si128(_mm_set1_epi8(static_cast<char>(alpha)), Load(kAlpha));
    constexpr bool kKeepsBytes = layout.bytes[0] == BlockByte::Kept || layout.bytes[3] == BlockByte::Kept;
    const __m128i kept = Load(kKept);
    const std::size_t whole = count / kStep * kStep;
    for (std::size_t i = 0; i < whole; i += kStep, picture += kStep * 4, block += kStep * layout.bytesPerPixel) {
        const __m128i p0 = _mm_shuffle_epi8(Load(picture), shuffle);
        const __m128i p1 = _mm_shuffle_epi8(Load(picture + 16), shuffle);
        const __m128i p2 = _mm_shuffle_epi8(Load(picture + 32), shuffle);
        const __m128i p3 = _mm_shuffle_epi8(Load(picture + 48), shuffle);
        if constexpr (layout.bytesPerPixel == 3) {
            // Four runs of 12 bytes into 48 consecutive bytes.
            Store(block, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
            Store(block + 16, _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
            Store(block + 32, _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
        } else {
            const __m128i packed[4] = {p0, p1, p2, p3};
            for (int q = 0; q < 4; ++q) {
                __m128i out = _mm_or_si128(packed[q], alphaBytes);
                if constexpr (kKeepsBytes) {
                    out = _mm_or_si128(out, _mm_and_si128(Load(block + 16 * q), kept));
                }
                Store(block + 16 * q, out);
            }
        }
    }
    kPlainKernels.pack[static_cast<int>(L)](picture, block, count - whole, alpha);
}

}  // namespace

const Kernels kSSSE3Kernels = {
    .unpack = {Unpack<Layout::RGB>, Unpack<Layout::BGR>, Unpack<Layout::ARGB>, Unpack<Layout::ABGR>,
               Unpack<Layout::RGBA>, Unpack<Layout::BGRA>},
    .pack = {Pack<Layout::RGB>, Pack<Layout::BGR>, Pack<Layout::ARGB>, Pack<Layout::ABGR>, Pack<Layout::RGBA>,
             Pack<Layout::BGRA>, Pack<Layout::XRGB>, Pack<Layout::XBGR>, Pack<Layout::RGBX>, Pack<Layout::BGRX>},
    .grey = nullptr,
    .channel = {nullptr, nullptr, nullptr},
};

}  // namespace pixelmemory
