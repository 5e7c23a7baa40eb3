// Every row kernel by instruction set, for the tables in kernel_tables.cpp and for the SIMD kernels'
// tails. A set's kernels are static members of small class templates in the set's namespace: `Cached`
// stores through the caches and, where the set has a form of its own that streams past them,
// `Streaming`. The layout families `Unpack<L>` and `Pack<L>` choose by the layout's row (its kind, and
// whether blocks of it are read) which layouts a set has kernels for: the primary template of a family
// that a set leaves to a lower one is empty, and the tables take each layout's kernel from the highest
// set that has one.
//
// Each set's file defines the members and instantiates them, its layout families for every layout
// (PIXELMEMORY_INSTANTIATE_KERNELS): a SIMD file sees these declarations, never the plain bodies, so no
// copy of a plain kernel is ever compiled for a higher instruction set.
#pragma once

#include "pixelmemory/kernels.h"

// In a set's namespace, after its definitions: its channel kernels and, for every layout, its layout
// families (an empty primary template instantiates to nothing).
#define PIXELMEMORY_INSTANTIATE_CHANNELS() \
    template struct Channel<0>;            \
    template struct Channel<1>;            \
    template struct Channel<2>;
#define PIXELMEMORY_INSTANTIATE_LAYOUT(name) \
    template struct Unpack<Layout::name>;    \
    template struct Pack<Layout::name>;
#define PIXELMEMORY_INSTANTIATE_KERNELS() \
    PIXELMEMORY_LAYOUTS(PIXELMEMORY_INSTANTIATE_LAYOUT) PIXELMEMORY_INSTANTIATE_CHANNELS()

namespace pixelmemory {

namespace plain {
template <Layout L, bool = LayoutOf(L).readableFromBlock>
struct Unpack {};
template <Layout L>
struct Unpack<L, true> {
    static UnpackRow Cached;
};
template <Layout L>
struct Pack {
    static PackRow Cached;
};
struct Grey {
    static GreyRow Cached;
};
template <int C>
struct Channel {
    static ChannelRow Cached;
};
}  // namespace plain

// Grey levels spread by byte interleaving, single channels gathered by shifts and saturating packs.
namespace sse2 {
struct Grey {
    static GreyRow Cached, Streaming;
};
template <int C>
struct Channel {
    static ChannelRow Cached, Streaming;
};
}  // namespace sse2

// Every layout one byte shuffle per four pixels, and a single channel too.
namespace ssse3 {
template <Layout L, bool = LayoutOf(L).readableFromBlock>
struct Unpack {};
template <Layout L>
struct Unpack<L, true> {
    static UnpackRow Cached, Streaming;
};
// A layout that keeps the block's fourth byte reads the block where it writes: streaming past the
// caches only slows it.
template <Layout L, bool = KindOf(L) != LayoutKind::FourKeeping>
struct Pack {
    static PackRow Cached;
};
template <Layout L>
struct Pack<L, true> {
    static PackRow Cached, Streaming;
};
template <int C>
struct Channel {
    static ChannelRow Cached, Streaming;
};
}  // namespace ssse3

// Eight pixels a shuffle, through the caches: out of them the wider shuffle gains nothing, so SSSE3's
// streaming forms stay. The layouts that keep the block's fourth byte store through the caches in both
// forms: the form for a pass past the streaming size reads the picture differently.
namespace avx2 {
template <Layout L, bool = LayoutOf(L).readableFromBlock>
struct Unpack {};
template <Layout L>
struct Unpack<L, true> {
    static UnpackRow Cached;
};
template <Layout L, bool = KindOf(L) == LayoutKind::FourKeeping>
struct Pack {
    static PackRow Cached;
};
template <Layout L>
struct Pack<L, true> {
    static PackRow Cached, Streaming;
};
struct Grey {
    static GreyRow Cached, Streaming;
};
template <int C>
struct Channel {
    static ChannelRow Cached, Streaming;
};
}  // namespace avx2

}  // namespace pixelmemory
