// Which SIMD kernels of the markup coders may run: asked of the processor once.
#include "texttools/markup_simd.h"

#include <atomic>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace texttools::markup_simd {
namespace {

constexpr int kUnknown = 0;
constexpr int kPlain = 1;
constexpr int kSse2 = 2;

constinit std::atomic<bool> disabledForTesting{false};

// The best level the processor has (every x86-64 one has SSE2; a 32-bit x86 one may lack it). Two
// threads asking at once store the same answer.
int Level() {
    static constinit std::atomic<int> known{kUnknown};
    int level = known.load(std::memory_order_relaxed);
    if (level == kUnknown) {
        level = kPlain;
#if defined(__i386__) || defined(__x86_64__)
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE2) != 0) level = kSse2;
#endif
        known.store(level, std::memory_order_relaxed);
    }
    return level;
}

}  // namespace

void DisableForTesting(bool disabled) { disabledForTesting.store(disabled, std::memory_order_relaxed); }

bool Sse2Available() { return !disabledForTesting.load(std::memory_order_relaxed) && Level() >= kSse2; }

}  // namespace texttools::markup_simd
