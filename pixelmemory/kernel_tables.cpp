// Which kernels run: the processor's level (host/cpu_level.h), and per set two constant tables made
// at compile time from the layout table. A set's cached table is the one below it with that set's own
// kernels laid over it; its streaming table is its cached table with the streaming forms of that set
// and the sets below laid over it, so a large result streams even where a higher set has only a cached
// kernel. Each layout's entry comes from the families of kernel_list.h, which have a kernel for the
// layouts of the kinds their set handles.
#include <cstddef>
#include <type_traits>
#include <utility>

#include "host/cpu_level.h"
#include "pixelmemory/kernel_list.h"

namespace pixelmemory {
namespace {

// Calls lay(std::integral_constant<Layout, L>{}, index of L) for every layout.
template <typename Lay>
constexpr void ForEachLayout(Lay lay) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (lay(std::integral_constant<Layout, static_cast<Layout>(I)>{}, I), ...);
    }
    (std::make_index_sequence<kLayoutCount>{});
}

// Puts the kernel of `Family` for `stores` into `entry`, if the family has that form.
template <typename Family, typename Row>
constexpr void Lay(Row*& entry, Stores stores) {
    if (stores == Stores::Cached) {
        if constexpr (requires { &Family::Cached; }) entry = &Family::Cached;
    } else {
        if constexpr (requires { &Family::Streaming; }) entry = &Family::Streaming;
    }
}

template <template <int> class Channel>
constexpr void LayChannels(Kernels& k, Stores stores) {
    Lay<Channel<0>>(k.channel[0], stores);
    Lay<Channel<1>>(k.channel[1], stores);
    Lay<Channel<2>>(k.channel[2], stores);
}

constexpr Kernels PlainKernels() {
    Kernels k{};
    ForEachLayout([&](auto layout, std::size_t l) {
        Lay<plain::Unpack<layout>>(k.unpack[l], Stores::Cached);
        Lay<plain::Pack<layout>>(k.pack[l], Stores::Cached);
    });
    Lay<plain::Grey>(k.grey, Stores::Cached);
    LayChannels<plain::Channel>(k, Stores::Cached);
    return k;
}

// Each set's kernels of `stores` laid over `k`: for the layouts, those its families have (kernel_list.h).
constexpr Kernels WithSse2(Kernels k, Stores stores) {
    Lay<sse2::Grey>(k.grey, stores);
    LayChannels<sse2::Channel>(k, stores);
    return k;
}

constexpr Kernels WithSsse3(Kernels k, Stores stores) {
    ForEachLayout([&](auto layout, std::size_t l) {
        Lay<ssse3::Unpack<layout>>(k.unpack[l], stores);
        Lay<ssse3::Pack<layout>>(k.pack[l], stores);
    });
    LayChannels<ssse3::Channel>(k, stores);
    return k;
}

constexpr Kernels WithAvx2(Kernels k, Stores stores) {
    ForEachLayout([&](auto layout, std::size_t l) {
        Lay<avx2::Unpack<layout>>(k.unpack[l], stores);
        Lay<avx2::Pack<layout>>(k.pack[l], stores);
    });
    Lay<avx2::Grey>(k.grey, stores);
    LayChannels<avx2::Channel>(k, stores);
    return k;
}

constexpr Kernels Streaming(Kernels k) {
    k.streaming = true;
    return k;
}

constexpr Kernels kPlainKernels = PlainKernels();
constexpr Kernels kSse2Kernels = WithSse2(kPlainKernels, Stores::Cached);
constexpr Kernels kSsse3Kernels = WithSsse3(kSse2Kernels, Stores::Cached);
constexpr Kernels kAvx2Kernels = WithAvx2(kSsse3Kernels, Stores::Cached);

// A streaming table: the set's cached one with the streaming forms of that set and the sets below.
constexpr Kernels kSse2StreamingKernels = Streaming(WithSse2(kSse2Kernels, Stores::Streaming));
constexpr Kernels kSsse3StreamingKernels =
    Streaming(WithSsse3(WithSse2(kSsse3Kernels, Stores::Streaming), Stores::Streaming));
constexpr Kernels kAvx2StreamingKernels =
    Streaming(WithAvx2(WithSsse3(WithSse2(kAvx2Kernels, Stores::Streaming), Stores::Streaming), Stores::Streaming));

// The plain level has no streaming forms: its streaming entry is its cached table.
constexpr host::TablePerLevel<Kernels> kKernelsPerLevel = {&kPlainKernels, &kSse2Kernels, &kSsse3Kernels, &kAvx2Kernels,
                                                           &kAvx2Kernels};
constexpr host::TablePerLevel<Kernels> kStreamingKernelsPerLevel = {
    &kPlainKernels, &kSse2StreamingKernels, &kSsse3StreamingKernels, &kAvx2StreamingKernels, &kAvx2StreamingKernels};

}  // namespace

const char* NameOf(InstructionSet set) {
    switch (set) {
        case InstructionSet::Plain: return "plain";
        case InstructionSet::SSE2: return "SSE2";
        case InstructionSet::SSSE3: return "SSSE3";
        case InstructionSet::AVX2: return "AVX2";
        case InstructionSet::AVX512: return "AVX512";
    }
    return "?";
}

// The libraries' one processor level, whose levels are the sets in the same order.
static_assert(static_cast<int>(InstructionSet::Plain) == static_cast<int>(host::CpuLevel::Plain) &&
              static_cast<int>(InstructionSet::SSE2) == static_cast<int>(host::CpuLevel::Sse2) &&
              static_cast<int>(InstructionSet::SSSE3) == static_cast<int>(host::CpuLevel::Ssse3) &&
              static_cast<int>(InstructionSet::AVX2) == static_cast<int>(host::CpuLevel::Avx2) &&
              static_cast<int>(InstructionSet::AVX512) == static_cast<int>(host::CpuLevel::Avx512));
InstructionSet DetectedInstructionSet() { return static_cast<InstructionSet>(host::UsableCpuLevel()); }

const char* NameOf(Stores stores) { return stores == Stores::Streaming ? "streaming" : "cached"; }

const Kernels& KernelsFor(InstructionSet set, Stores stores) {
    const auto level = static_cast<host::CpuLevel>(set);
    return host::TableOfLevel(stores == Stores::Streaming ? kStreamingKernelsPerLevel : kKernelsPerLevel, level);
}

}  // namespace pixelmemory
