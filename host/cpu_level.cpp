// The processor's level, asked of CPUID once. Compiled for the plain level itself: it runs before
// anything is known of the processor.
#include "host/cpu_level.h"

#include <cstdlib>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace host {
namespace {

constexpr int kUnknown = -1;

// The processor's level once known, kept as detail::gUsableLevel is.
constinit std::atomic<int> gProcessorLevel{kUnknown};

#if defined(__i386__) || defined(__x86_64__)
// XCR0's bits for the state the system saves: SSE (1) and AVX (2) for the 32-byte registers; AVX-512's
// mask registers (5) and the upper halves and upper sixteen of its 64-byte ones (6, 7) as well.
constexpr unsigned kXcr0Avx = 0x6;
constexpr unsigned kXcr0Avx512 = 0xE6;

// The vector levels need the processor's instructions and a system that saves their registers: OSXSAVE
// says that XGETBV can be asked, and XCR0 which registers the system saves.
CpuLevel VectorLevel(unsigned ecxOfLeaf1) {
    constexpr unsigned kOsxsave = 1u << 27;
    constexpr unsigned kAvx = 1u << 28;
    if ((ecxOfLeaf1 & kOsxsave) == 0 || (ecxOfLeaf1 & kAvx) == 0) return CpuLevel::Ssse3;
    unsigned xcr0Low = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    if ((xcr0Low & kXcr0Avx) != kXcr0Avx) return CpuLevel::Ssse3;
    // Leaf 7, sub-leaf 0: AVX2 (EBX 5); AVX-512 F (EBX 16), BW (EBX 30), VL (EBX 31) and VBMI (ECX 1).
    constexpr unsigned kAvx2 = 1u << 5;
    constexpr unsigned kAvx512Ebx = 1u << 16 | 1u << 30 | 1u << 31;
    constexpr unsigned kAvx512Ecx = 1u << 1;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & kAvx2) == 0) return CpuLevel::Ssse3;
    const bool avx512 =
        (ebx & kAvx512Ebx) == kAvx512Ebx && (ecx & kAvx512Ecx) != 0 && (xcr0Low & kXcr0Avx512) == kXcr0Avx512;
    return avx512 ? CpuLevel::Avx512 : CpuLevel::Avx2;
}
#endif

CpuLevel AskProcessor() {
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid first asks for the highest leaf, and on 32-bit x86 first whether CPUID exists at all
    // (whether the ID bit, 21, of EFLAGS can be toggled): a processor without it answers 0 here.
    constexpr unsigned kSse2 = 1u << 26;  // leaf 1, EDX
    constexpr unsigned kSsse3 = 1u << 9;  // leaf 1, ECX
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (edx & kSse2) == 0) return CpuLevel::Plain;
    if ((ecx & kSsse3) == 0) return CpuLevel::Sse2;
    return VectorLevel(ecx);
#else
    return CpuLevel::Plain;
#endif
}

bool SameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The cap that the environment sets, or the highest level when it names none.
CpuLevel CapFromEnvironment() {
    const char* value = std::getenv(kCpuLevelCapVariable);
    if (value != nullptr) {
        for (CpuLevel level : kCpuLevels) {
            if (SameText(value, NameOf(level))) return level;
        }
    }
    return kHighestCpuLevel;
}

int Lower(CpuLevel a, CpuLevel b) { return static_cast<int>(a < b ? a : b); }

}  // namespace

const char* NameOf(CpuLevel level) {
    switch (level) {
        case CpuLevel::Plain: return "plain";
        case CpuLevel::Sse2: return "sse2";
        case CpuLevel::Ssse3: return "ssse3";
        case CpuLevel::Avx2: return "avx2";
        case CpuLevel::Avx512: return "avx512";
    }
    return "?";
}

CpuLevel ProcessorCpuLevel() {
    int level = gProcessorLevel.load(std::memory_order_relaxed);
    if (level == kUnknown) {
        level = static_cast<int>(AskProcessor());
        gProcessorLevel.store(level, std::memory_order_relaxed);
    }
    return static_cast<CpuLevel>(level);
}

namespace detail {

constinit std::atomic<int> gUsableLevel{kUnknown};

CpuLevel FindUsableCpuLevel() {
    const int level = Lower(ProcessorCpuLevel(), CapFromEnvironment());
    gUsableLevel.store(level, std::memory_order_relaxed);
    return static_cast<CpuLevel>(level);
}

}  // namespace detail

void CapCpuLevel(CpuLevel highest) {
    detail::gUsableLevel.store(Lower(ProcessorCpuLevel(), highest), std::memory_order_relaxed);
}

}  // namespace host
