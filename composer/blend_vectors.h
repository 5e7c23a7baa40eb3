// The blend arithmetic of the SSSE3, AVX2 and AVX-512 kernels, written once for every vector width. A
// width is a type (Lanes128, Lanes256, Lanes512) whose static functions are the few instructions the
// blends use, all made by one macro from the intrinsics' names; the 256- and 512-bit forms work within
// each 128-bit lane, so every helper below gives, lane by lane, exactly what the 128-bit form gives, and
// one proof of exactness (row_kernels_ssse3.cpp) covers them all.
//
// A kernel file includes this inside its level's namespace and target region (host/simd_target.h),
// after its own includes (<immintrin.h>, <cstdint>, exact_division.h, row_kernels.h), so that each file
// compiles its own copy for its own instruction set, named in its level's namespace: no SSSE3 kernel can
// end up calling a copy compiled for AVX2, nor plain code one compiled for either. The 256-bit width
// exists only where the file asks for it with COMPOSER_BLEND_WITH_256_BITS, the 512-bit one with
// COMPOSER_BLEND_WITH_512_BITS.
#pragma once

namespace blend {
namespace {

// The instructions of one width, from the intrinsics' names: `prefix` _mm or _mm256, `whole` the
// suffix of the whole-register forms (si128, si256).
#define COMPOSER_BLEND_LANES(Name, VectorType, prefix, whole)                                                \
    struct Name {                                                                                            \
        using Vector = VectorType;                                                                           \
        static Vector Bytes(char b) { return prefix##_set1_epi8(b); }                                        \
        static Vector Words(short w) { return prefix##_set1_epi16(w); }                                      \
        static Vector Dwords(int d) { return prefix##_set1_epi32(d); }                                       \
        static Vector EachLane(__m128i pattern);                                                             \
        static Vector Xor(Vector a, Vector b) { return prefix##_xor_##whole(a, b); }                         \
        static Vector And(Vector a, Vector b) { return prefix##_and_##whole(a, b); }                         \
        static Vector AddWords(Vector a, Vector b) { return prefix##_add_epi16(a, b); }                      \
        static Vector MultiplyHighWords(Vector a, Vector b) { return prefix##_mulhi_epu16(a, b); }           \
        static Vector MultiplyAddBytes(Vector u, Vector s) { return prefix##_maddubs_epi16(u, s); }          \
        static Vector MultiplyAddWords(Vector a, Vector b) { return prefix##_madd_epi16(a, b); }             \
        static Vector InterleaveLowBytes(Vector a, Vector b) { return prefix##_unpacklo_epi8(a, b); }        \
        static Vector InterleaveHighBytes(Vector a, Vector b) { return prefix##_unpackhi_epi8(a, b); }       \
        static Vector PackWordsToBytes(Vector low, Vector high) { return prefix##_packus_epi16(low, high); } \
        static Vector ShuffleBytes(Vector a, Vector indices) { return prefix##_shuffle_epi8(a, indices); }   \
    };

COMPOSER_BLEND_LANES(Lanes128, __m128i, _mm, si128)
// A 16-byte pattern in every 128-bit lane.
inline __m128i Lanes128::EachLane(__m128i pattern) { return pattern; }

#ifdef COMPOSER_BLEND_WITH_256_BITS
COMPOSER_BLEND_LANES(Lanes256, __m256i, _mm256, si256)
inline __m256i Lanes256::EachLane(__m128i pattern) { return _mm256_setr_m128i(pattern, pattern); }
#endif

#ifdef COMPOSER_BLEND_WITH_512_BITS
COMPOSER_BLEND_LANES(Lanes512, __m512i, _mm512, si512)
inline __m512i Lanes512::EachLane(__m128i pattern) { return _mm512_broadcast_i32x4(pattern); }
#endif

#undef COMPOSER_BLEND_LANES

// Bytes 0-2 of every 32-bit pixel: the fourth byte of a stored pixel is 0.
template <class W>
typename W::Vector ColourBytes() {
    return W::Dwords(0x00FFFFFF);
}
// The top bit of every byte: x ^ 0x80 is x - 128 as a signed byte.
template <class W>
typename W::Vector TopBits() {
    return W::Bytes(static_cast<char>(0x80));
}
template <class W>
typename W::Vector Biased(typename W::Vector bytes) {
    return W::Xor(bytes, TopBits<W>());
}
template <class W>
typename W::Vector Complement(typename W::Vector bytes) {
    return W::Xor(bytes, W::Bytes(-1));
}

// What turns the multiply-add's sum into the numerator plus one (see BlendPairs): in every 16-bit lane,
// or in the lanes of colour bytes only. A lane whose weight pair is (0, 0) and whose bias is 0 divides
// to 0, the fourth byte a 32-bit pixel needs, so the blends with weights of their own making give it
// without a mask.
template <class W>
typename W::Vector EveryLaneBias() {
    return W::Words(32641);
}
template <class W>
typename W::Vector ColourLaneBias() {
    return W::EachLane(_mm_setr_epi16(32641, 32641, 32641, 0, 32641, 32641, 32641, 0));
}

// The multiplier of the division (see BlendPairs): in every 16-bit lane, or in the lanes of colour bytes
// only. A lane multiplied by 0 divides to 0 whatever its sum, the fourth byte a 32-bit pixel needs, so a
// blend of 32-bit pixels gives it with no instruction of its own.
template <class W>
typename W::Vector EveryLaneMultiplier() {
    return W::Words(static_cast<short>(kDivide255AfterOneMultiplier));
}
template <class W>
typename W::Vector ColourLaneMultiplier() {
    constexpr short m = static_cast<short>(kDivide255AfterOneMultiplier);
    return W::EachLane(_mm_setr_epi16(m, m, m, 0, m, m, m, 0));
}

// (w * k + (255 - w) * t) / 255 in 16-bit lanes, from `weights`, the byte pairs (w, 255 - w), and
// `values`, the byte pairs (k - 128, t - 128); `bias` and `multiplier` from the pairs above.
template <class W>
typename W::Vector BlendPairs(typename W::Vector weights, typename W::Vector values, typename W::Vector bias,
                              typename W::Vector multiplier) {
    // The sum plus 32640 is the numerator; one more makes the division a single high-half multiply.
    const typename W::Vector numeratorPlusOne = W::AddWords(W::MultiplyAddBytes(weights, values), bias);
    return W::MultiplyHighWords(numeratorPlusOne, multiplier);
}

// Per byte (w * kept + (255 - w) * taken) / 255, each byte with its own weight: the bytes of the
// vector in order, whatever pixels they belong to; with ColourLaneMultiplier, every fourth byte 0.
template <class W>
typename W::Vector MaskBlendBytes(typename W::Vector weight, typename W::Vector kept, typename W::Vector taken,
                                  typename W::Vector multiplier) {
    using V = typename W::Vector;
    const V bias = EveryLaneBias<W>();
#if defined(__i386__)
    // x86-32 has eight vector registers, four of them taken by the constants: the values' pairs are made
    // first, and each weight pair from the weight twice with its second byte flipped, which needs no
    // register for a complement, so that no input is loaded twice nor a constant reloaded.
    const V k = Biased<W>(kept), t = Biased<W>(taken);
    const V valuesLow = W::InterleaveLowBytes(k, t), valuesHigh = W::InterleaveHighBytes(k, t);
    const V flipSecond = W::Words(static_cast<short>(0xFF00));
    const V low = BlendPairs<W>(W::Xor(W::InterleaveLowBytes(weight, weight), flipSecond), valuesLow, bias, multiplier);
    const V high =
        BlendPairs<W>(W::Xor(W::InterleaveHighBytes(weight, weight), flipSecond), valuesHigh, bias, multiplier);
#else
    const V complement = Complement<W>(weight);
    const V k = Biased<W>(kept), t = Biased<W>(taken);
    const V low =
        BlendPairs<W>(W::InterleaveLowBytes(weight, complement), W::InterleaveLowBytes(k, t), bias, multiplier);
    const V high =
        BlendPairs<W>(W::InterleaveHighBytes(weight, complement), W::InterleaveHighBytes(k, t), bias, multiplier);
#endif
    return W::PackWordsToBytes(low, high);
}
template <class W>
typename W::Vector MaskBlendBytes(typename W::Vector weight, typename W::Vector kept, typename W::Vector taken) {
    return MaskBlendBytes<W>(weight, kept, taken, EveryLaneMultiplier<W>());
}

// MaskBlendBytes on 32-bit pixels, whose weights' fourth bytes are the mask's: for a 32-bit destination
// the fourth bytes divide to 0 (narrowing to 24 bits drops them anyway).
template <class W, int DestBytes>
typename W::Vector MaskBlendPixels(typename W::Vector weight, typename W::Vector kept, typename W::Vector taken) {
    return MaskBlendBytes<W>(weight, kept, taken,
                             DestBytes == 4 ? ColourLaneMultiplier<W>() : EveryLaneMultiplier<W>());
}

// A colour's bytes C0 C1 C2 0 in every 32-bit lane.
template <class W>
typename W::Vector ColourPattern(ChannelWeights colour) {
    return W::Dwords(static_cast<int>(colour.c[0] | colour.c[1] << 8 | colour.c[2] << 16));
}

// The weight pairs (C, 255 - C) of a constant colour, the same for the low and the high pixels, and
// (0, 0) for the fourth byte.
template <class W>
typename W::Vector ConstantWeightPairs(ChannelWeights colour) {
    const typename W::Vector weight = ColourPattern<W>(colour);
    return W::InterleaveLowBytes(weight, W::Xor(weight, ColourBytes<W>()));
}

// Per byte (C * kept + (255 - C) * taken) / 255 for 32-bit pixels with constant weight pairs; fourth
// bytes 0.
template <class W>
typename W::Vector ConstantBlendPixels(typename W::Vector weightPairs, typename W::Vector kept,
                                       typename W::Vector taken) {
    const typename W::Vector k = Biased<W>(kept), t = Biased<W>(taken);
    const typename W::Vector bias = ColourLaneBias<W>(), multiplier = EveryLaneMultiplier<W>();
    return W::PackWordsToBytes(BlendPairs<W>(weightPairs, W::InterleaveLowBytes(k, t), bias, multiplier),
                               BlendPairs<W>(weightPairs, W::InterleaveHighBytes(k, t), bias, multiplier));
}

// The weight pairs (G, 255 - G) of the pixels' grey levels G = (I0 + I1 + I2) / 3: per 128-bit lane,
// for its low two pixels and its high two, one pair per channel and (0, 0) for the fourth byte.
template <class W>
struct GreyWeights {
    typename W::Vector low;
    typename W::Vector high;
};
template <class W>
GreyWeights<W> GreyWeightPairs(typename W::Vector image) {
    using V = typename W::Vector;
    // I0 + I1 and I2 in 16-bit lanes (the fourth byte weighs 0), then their sum times ceil(2^16 / 3) in
    // each 32-bit lane: its byte 2 is the grey level (exact_division.h), its byte 3 zero.
    const V pairSums = W::MultiplyAddBytes(image, W::Dwords(0x00010101));
    const V scaled = W::MultiplyAddWords(pairSums, W::Words(static_cast<short>(kDivide3HighMultiplier)));
    // The level into both bytes of each channel's pair, the second then flipped to 255 - G; the fourth
    // byte's pair (0, 0).
    const V lowPixels = W::EachLane(_mm_setr_epi8(2, 2, 2, 2, 2, 2, -128, -128, 6, 6, 6, 6, 6, 6, -128, -128));
    const V highPixels =
        W::EachLane(_mm_setr_epi8(10, 10, 10, 10, 10, 10, -128, -128, 14, 14, 14, 14, 14, 14, -128, -128));
    const V flip = W::EachLane(_mm_setr_epi8(0, -1, 0, -1, 0, -1, 0, 0, 0, -1, 0, -1, 0, -1, 0, 0));
    return {W::Xor(W::ShuffleBytes(scaled, lowPixels), flip), W::Xor(W::ShuffleBytes(scaled, highPixels), flip)};
}

// The fore-colour rule on 32-bit pixels: (G * kept + (255 - G) * C) / 255, `colourBiased` being the
// colour's pattern with its top bits flipped; fourth bytes 0.
template <class W>
typename W::Vector ForeColourPixels(typename W::Vector image, typename W::Vector kept,
                                    typename W::Vector colourBiased) {
    const GreyWeights<W> weights = GreyWeightPairs<W>(image);
    const typename W::Vector k = Biased<W>(kept);
    const typename W::Vector bias = ColourLaneBias<W>(), multiplier = EveryLaneMultiplier<W>();
    return W::PackWordsToBytes(BlendPairs<W>(weights.low, W::InterleaveLowBytes(k, colourBiased), bias, multiplier),
                               BlendPairs<W>(weights.high, W::InterleaveHighBytes(k, colourBiased), bias, multiplier));
}

}  // namespace
}  // namespace blend
