// Which SIMD kernels of the markup coders may run: asked of the processor once.
#include "texttools/markup/markup_simd.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace texttools::markup_simd {
namespace {

constexpr int kUnknown = -1;

constinit std::atomic<int> highestForTesting{static_cast<int>(Level::kAvx2)};

#if defined(__i386__) || defined(__x86_64__)
// AVX2 needs the processor's instructions and a system that saves the 32-byte registers (XCR0's SSE
// and AVX state bits).
bool HasAvx2(unsigned ecxOfLeaf1) {
    constexpr unsigned kOsSavesState = 1u << 27;  // OSXSAVE
    if ((ecxOfLeaf1 & kOsSavesState) == 0 || (ecxOfLeaf1 & bit_AVX) == 0) return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) || (ebx & bit_AVX2) == 0) return false;
    unsigned xcr0Low = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    return (xcr0Low & 6) == 6;
}
#endif

// The best level the processor has (every x86-64 one has SSE2; a 32-bit x86 one may lack it). Two
// threads asking at once store the same answer.
int ProcessorLevel() {
    static constinit std::atomic<int> known{kUnknown};
    int level = known.load(std::memory_order_relaxed);
    if (level == kUnknown) {
        level = static_cast<int>(Level::kPlain);
#if defined(__i386__) || defined(__x86_64__)
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE2) != 0) {
            level = static_cast<int>((ecx & bit_SSSE3) == 0 ? Level::kSse2 : HasAvx2(ecx) ? Level::kAvx2 : Level::kSsse3);
        }
#endif
        known.store(level, std::memory_order_relaxed);
    }
    return level;
}

bool Available(Level level) {
    const int wanted = static_cast<int>(level);
    return highestForTesting.load(std::memory_order_relaxed) >= wanted && ProcessorLevel() >= wanted;
}

}  // namespace

void LimitForTesting(Level highest) { highestForTesting.store(static_cast<int>(highest), std::memory_order_relaxed); }

bool Sse2Available() { return Available(Level::kSse2); }

bool Ssse3Available() { return Available(Level::kSsse3); }

bool Avx2Available() { return Available(Level::kAvx2); }

}  // namespace texttools::markup_simd
