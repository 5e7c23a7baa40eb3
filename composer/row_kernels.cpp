// The kernel tables, one per instruction-set level, as constant data.
#include "composer/row_kernel_list.h"

namespace composer {
namespace {

constexpr int k3 = kDepth24;
constexpr int k4 = kDepth32;

constexpr RowKernels kPlainKernels = {
    .copy = {{plain::CopyRow<3, 3>, plain::CopyRow<3, 4>}, {plain::CopyRow<4, 3>, plain::CopyRow<4, 4>}},
    .streamingCopy = {{plain::CopyRow<3, 3>, plain::CopyRow<3, 4>}, {plain::CopyRow<4, 3>, plain::CopyRow<4, 4>}},
    .mask = {{{plain::MaskRow<3, 3, 3>, plain::MaskRow<3, 3, 4>}, {plain::MaskRow<3, 4, 3>, plain::MaskRow<3, 4, 4>}},
             {{plain::MaskRow<4, 3, 3>, plain::MaskRow<4, 3, 4>}, {plain::MaskRow<4, 4, 3>, plain::MaskRow<4, 4, 4>}}},
    .foreColour = {{plain::ForeColourRow<3, 3>, plain::ForeColourRow<3, 4>},
                   {plain::ForeColourRow<4, 3>, plain::ForeColourRow<4, 4>}},
    .maskColour = {{plain::MaskColourRow<3, 3>, plain::MaskColourRow<3, 4>},
                   {plain::MaskColourRow<4, 3>, plain::MaskColourRow<4, 4>}},
};

// SSE2: the all-32-bit kernels, and the 24-bit copy as the plain bytes it is.
constexpr RowKernels WithSse2(RowKernels k) {
    k.copy[k3][k3] = plain::CopyRow24To24Bytes;
    k.copy[k4][k4] = sse2::CopyRow32To32;
    k.streamingCopy[k3][k3] = plain::CopyRow24To24Bytes;
    k.streamingCopy[k4][k4] = sse2::CopyRow32To32;
    k.mask[k4][k4][k4] = sse2::MaskRow32;
    k.foreColour[k4][k4] = sse2::ForeColourRow32;
    k.maskColour[k4][k4] = sse2::MaskColourRow32;
    return k;
}

// The copies between depths and every blend, from one instruction set's templates.
#define COMPOSER_PUT_BETWEEN_DEPTHS_AND_BLENDS(k, isa) \
    k.copy[k3][k4] = isa::CopyRow<3, 4>;               \
    k.copy[k4][k3] = isa::CopyRow<4, 3>;               \
    k.mask[k3][k3][k3] = isa::MaskRow<3, 3, 3>;        \
    k.mask[k3][k3][k4] = isa::MaskRow<3, 3, 4>;        \
    k.mask[k3][k4][k3] = isa::MaskRow<3, 4, 3>;        \
    k.mask[k3][k4][k4] = isa::MaskRow<3, 4, 4>;        \
    k.mask[k4][k3][k3] = isa::MaskRow<4, 3, 3>;        \
    k.mask[k4][k3][k4] = isa::MaskRow<4, 3, 4>;        \
    k.mask[k4][k4][k3] = isa::MaskRow<4, 4, 3>;        \
    k.mask[k4][k4][k4] = isa::MaskRow<4, 4, 4>;        \
    k.foreColour[k3][k3] = isa::ForeColourRow<3, 3>;   \
    k.foreColour[k3][k4] = isa::ForeColourRow<3, 4>;   \
    k.foreColour[k4][k3] = isa::ForeColourRow<4, 3>;   \
    k.foreColour[k4][k4] = isa::ForeColourRow<4, 4>;   \
    k.maskColour[k3][k3] = isa::MaskColourRow<3, 3>;   \
    k.maskColour[k3][k4] = isa::MaskColourRow<3, 4>;   \
    k.maskColour[k4][k3] = isa::MaskColourRow<4, 3>;   \
    k.maskColour[k4][k4] = isa::MaskColourRow<4, 4>;

// SSSE3: every blend (its multiply-add of bytes forms both products at once) and the copies between
// depths (its byte shuffle moves pixels between three and four bytes). Three 24-bit rows are blended
// as the bytes they are, with no shuffle at all.
constexpr RowKernels WithSsse3(RowKernels k) {
    COMPOSER_PUT_BETWEEN_DEPTHS_AND_BLENDS(k, ssse3)
    k.mask[k3][k3][k3] = ssse3::MaskRow24Bytes;
    k.streamingCopy[k3][k4] = ssse3::CopyRow<3, 4>;
    k.streamingCopy[k4][k3] = ssse3::CopyRow<4, 3>;
    return k;
}

// AVX2: the same, eight pixels a block, the all-32-bit copy, the 24-bit copy as 32-byte blocks (not
// the C library's memmove, which in the DLL is the system's), and the streaming copies.
constexpr RowKernels WithAvx2(RowKernels k) {
    COMPOSER_PUT_BETWEEN_DEPTHS_AND_BLENDS(k, avx2)
    k.mask[k3][k3][k3] = avx2::MaskRow24Bytes;
    k.copy[k3][k3] = avx2::CopyRow24To24;
    k.copy[k4][k4] = avx2::CopyRow<4, 4>;
    k.streamingCopy[k3][k3] = avx2::StreamingCopyRow24To24;
    k.streamingCopy[k3][k4] = avx2::StreamingCopyRowTo32<3>;
    k.streamingCopy[k4][k3] = avx2::StreamingCopyRow32To24;
    k.streamingCopy[k4][k4] = avx2::StreamingCopyRowTo32<4>;
    return k;
}
#undef COMPOSER_PUT_BETWEEN_DEPTHS_AND_BLENDS

// AVX-512: the all-32-bit blends, the 24/24/24 mask combine and the copies between 24 and 32 bits, sixteen
// pixels a block; the rest stays AVX2's (rows of other depths shuffle more than they compute, and the
// 32-bit copy already runs at memcpy's rate). For rectangles in the caches only: KernelsForRectangle.
constexpr RowKernels WithAvx512(RowKernels k) {
    k.copy[k3][k4] = avx512::CopyRow24To32;
    k.copy[k4][k3] = avx512::CopyRow32To24;
    k.mask[k3][k3][k3] = avx512::MaskRow24Bytes;
    k.mask[k4][k4][k4] = avx512::MaskRow32;
    k.foreColour[k4][k4] = avx512::ForeColourRow32;
    k.maskColour[k4][k4] = avx512::MaskColourRow32;
    return k;
}

constexpr RowKernels kSse2Kernels = WithSse2(kPlainKernels);
constexpr RowKernels kSsse3Kernels = WithSsse3(kSse2Kernels);
constexpr RowKernels kAvx2Kernels = WithAvx2(kSsse3Kernels);
constexpr RowKernels kAvx512Kernels = WithAvx512(kAvx2Kernels);
constexpr host::TablePerLevel<RowKernels> kKernelsPerLevel = {&kPlainKernels, &kSse2Kernels, &kSsse3Kernels,
                                                              &kAvx2Kernels, &kAvx512Kernels};

}  // namespace

const RowKernels& PlainKernels() { return kPlainKernels; }

const RowKernels& KernelsFor(SimdLevel level) { return host::TableOfLevel(kKernelsPerLevel, level); }

const RowKernels& KernelsForRectangle(SimdLevel level, std::int64_t destinationBytes) {
    const bool large = destinationBytes >= kAvx512LargestBytes;
    return KernelsFor(large && level > SimdLevel::Avx2 ? SimdLevel::Avx2 : level);
}

}  // namespace composer
