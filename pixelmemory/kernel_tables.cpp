// Which kernels run: the processor's level (host/cpu_level.h), and per set the plain table with
// that set's own kernels (and those of the sets below it) laid over it. A set's streaming table is its
// cached table with the streaming kernels of that set and the sets below laid over it, so a large result
// streams even where a higher set has only a cached kernel.
//
// The sets' tables are constant data of other files, which this file cannot read at compile time, so
// the overlays are laid at run time, once, into storage that is itself constant-initialised. A local
// static would do the same behind the compiler's thread-safe guard, which on Windows links the threads
// runtime into the DLL (and an import that Windows XP lacks).
#include <atomic>
#include <iterator>
#include <immintrin.h>

#include "host/cpu_level.h"
#include "pixelmemory/kernels.h"

namespace pixelmemory {
namespace {

template <typename Kernel, std::size_t N>
void Overlay(Kernel* (&into)[N], Kernel* const (&from)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (from[i] != nullptr) into[i] = from[i];
    }
}

void Overlay(Kernels& into, const Kernels& from) {
    Overlay(into.unpack, from.unpack);
    Overlay(into.pack, from.pack);
    if (from.grey != nullptr) into.grey = from.grey;
    Overlay(into.channel, from.channel);
    into.streaming = into.streaming || from.streaming;
}

constexpr int kSetCount = static_cast<int>(std::size(kInstructionSets));

struct KernelTables {
    Kernels cached[kSetCount];
    Kernels streaming[kSetCount];
};

void Combine(KernelTables& tables) {
    const Kernels* const cached[] = {&kPlainKernels, &kSSE2Kernels, &kSSSE3Kernels, &kAVX2Kernels};
    const Kernels* const streaming[] = {&kPlainKernels, &kSSE2StreamingKernels, &kSSSE3StreamingKernels,
                                        &kAVX2StreamingKernels};
    tables.cached[0] = kPlainKernels;
    for (int set = 1; set < kSetCount; ++set) {
        tables.cached[set] = tables.cached[set - 1];
        Overlay(tables.cached[set], *cached[set]);
    }
    for (int set = 0; set < kSetCount; ++set) {
        tables.streaming[set] = tables.cached[set];
        for (int below = 1; below <= set; ++below) Overlay(tables.streaming[set], *streaming[below]);
    }
}

enum TablesState : int { kEmpty, kFilling, kReady };
constinit KernelTables gTables{};
constinit std::atomic<int> gTablesState{kEmpty};

// The first caller fills the tables; a caller that comes while they are being filled waits the few
// hundred nanoseconds that takes. The release store publishes them to every later acquire load.
const KernelTables& Tables() {
    if (gTablesState.load(std::memory_order_acquire) != kReady) {
        int expected = kEmpty;
        if (gTablesState.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            Combine(gTables);
            gTablesState.store(kReady, std::memory_order_release);
        } else {
            while (gTablesState.load(std::memory_order_acquire) != kReady) _mm_pause();
        }
    }
    return gTables;
}

}  // namespace

const char* NameOf(InstructionSet set) {
    switch (set) {
        case InstructionSet::Plain: return "plain";
        case InstructionSet::SSE2: return "SSE2";
        case InstructionSet::SSSE3: return "SSSE3";
        case InstructionSet::AVX2: return "AVX2";
    }
    return "?";
}

// The libraries' one processor level, whose levels are the sets in the same order.
static_assert(static_cast<int>(InstructionSet::Plain) == static_cast<int>(host::CpuLevel::Plain) &&
              static_cast<int>(InstructionSet::SSE2) == static_cast<int>(host::CpuLevel::Sse2) &&
              static_cast<int>(InstructionSet::SSSE3) == static_cast<int>(host::CpuLevel::Ssse3) &&
              static_cast<int>(InstructionSet::AVX2) == static_cast<int>(host::CpuLevel::Avx2));
InstructionSet DetectedInstructionSet() { return static_cast<InstructionSet>(host::UsableCpuLevel()); }

const char* NameOf(Stores stores) { return stores == Stores::Streaming ? "streaming" : "cached"; }

const Kernels& KernelsFor(InstructionSet set, Stores stores) {
    const KernelTables& tables = Tables();
    const int index = static_cast<int>(set);
    return stores == Stores::Streaming ? tables.streaming[index] : tables.cached[index];
}

}  // namespace pixelmemory
