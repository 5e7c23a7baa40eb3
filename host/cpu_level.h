// The instruction-set level that the three libraries' kernels may use, one for all of them. A library
// keeps one kernel table per level (each level's kernels laid over those of the levels below) and picks
// the table of UsableCpuLevel() once per call. Plain code is built for any x86 processor that runs the
// host; only a kernel of a level's namespace (sse2, ssse3, avx2, avx512) has that level's instructions,
// and it runs only from a table that this level allows.
#pragma once

#include <atomic>

namespace host {

// Each level includes the ones before it: SSE2, then SSSE3's byte shuffle, then AVX2's 32-byte
// registers, then AVX-512's 64-byte ones with their byte and word instructions, their 16- and 32-byte
// forms and their byte permutes (its F, BW, VL and VBMI parts: Ice Lake and Zen 4 onwards; the first
// AVX-512 processors, whose clock slowed for 64-byte instructions, have no VBMI and stay at AVX2). Both
// vector levels also need the operating system to save their registers.
enum class CpuLevel : int { Plain = 0, Sse2 = 1, Ssse3 = 2, Avx2 = 3, Avx512 = 4 };
inline constexpr CpuLevel kCpuLevels[] = {CpuLevel::Plain, CpuLevel::Sse2, CpuLevel::Ssse3, CpuLevel::Avx2,
                                          CpuLevel::Avx512};
inline constexpr int kCpuLevelCount = 5;
inline constexpr CpuLevel kHighestCpuLevel = CpuLevel::Avx512;

// A library's kernel tables, one per level in the order of the levels, and the one of `level`.
template <typename Table>
using TablePerLevel = const Table* const[kCpuLevelCount];
template <typename Table>
constexpr const Table& TableOfLevel(const TablePerLevel<Table>& tables, CpuLevel level) {
    return *tables[static_cast<int>(level)];
}

// "plain", "sse2", "ssse3", "avx2" or "avx512": the namespace of the level's kernels, and its name in
// kCpuLevelCapVariable.
const char* NameOf(CpuLevel level);

namespace detail {
// The usable level once known, -1 before. Every thread that finds it stores the same value, so relaxed
// loads and stores suffice, and constant initialisation leaves no constructor to run.
extern constinit std::atomic<int> gUsableLevel;
[[gnu::cold]] CpuLevel FindUsableCpuLevel();
}  // namespace detail

// The level the kernels may use: the processor's, lowered by a cap if one is set. Found on the first
// call and cached, so that later calls cost one relaxed load, inline.
inline CpuLevel UsableCpuLevel() {
    const int level = detail::gUsableLevel.load(std::memory_order_relaxed);
    return level >= 0 ? static_cast<CpuLevel>(level) : detail::FindUsableCpuLevel();
}

// The processor's own level, whatever the cap.
CpuLevel ProcessorCpuLevel();

// The cap, for tests that run every level this processor has: the usable level becomes the lower of
// `highest` and the processor's (a cap never raises it). CapCpuLevel(kHighestCpuLevel) lifts the cap.
void CapCpuLevel(CpuLevel highest);

// The environment variable read at the first call: a level's name caps the level from the start, so
// that the tests of the built libraries, which reach them only through the host, run each level too.
inline constexpr const char* kCpuLevelCapVariable = "QZR_CPU_LEVEL_CAP";

}  // namespace host
