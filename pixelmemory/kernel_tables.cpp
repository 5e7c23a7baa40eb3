// Which kernels run: the processor's instruction sets, found once, and per set the plain table with
// that set's own kernels (and those of the sets below it) laid over it.
#include <atomic>
#include <cpuid.h>
#include <immintrin.h>

#include "pixelmemory/kernels.h"

namespace pixelmemory {
namespace {

// The operating system saves the SSE and AVX registers (XCR0 bits 1 and 2).
__attribute__((target("xsave"))) bool OsSavesAvxState() { return (_xgetbv(0) & 0x6) == 0x6; }

InstructionSet Detect() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return InstructionSet::SSE2;
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool avx = (ecx & bit_OSXSAVE) != 0 && (ecx & bit_AVX) != 0 && OsSavesAvxState();
    const bool avx2 = avx && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0;
    if (avx2) return InstructionSet::AVX2;
    return ssse3 ? InstructionSet::SSSE3 : InstructionSet::SSE2;
}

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
}

struct KernelTables {
    Kernels bySet[4];
};

KernelTables Combine() {
    KernelTables tables{{kPlainKernels, kPlainKernels, kPlainKernels, kPlainKernels}};
    const Kernels* const own[] = {&kPlainKernels, &kSSE2Kernels, &kSSSE3Kernels, &kAVX2Kernels};
    for (int set = 1; set < 4; ++set) {
        tables.bySet[set] = tables.bySet[set - 1];
        Overlay(tables.bySet[set], *own[set]);
    }
    return tables;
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

InstructionSet DetectedInstructionSet() {
    // -1 until the first call; two calls racing both store the same answer.
    static std::atomic<int> detected{-1};
    int value = detected.load(std::memory_order_relaxed);
    if (value < 0) {
        value = static_cast<int>(Detect());
        detected.store(value, std::memory_order_relaxed);
    }
    return static_cast<InstructionSet>(value);
}

const Kernels& KernelsFor(InstructionSet set) {
    static const KernelTables tables = Combine();
    return tables.bySet[static_cast<int>(set)];
}

}  // namespace pixelmemory
