// Each instruction-set level's kernel table holds kernels of that level or of the levels below it, never
// one of a level above: a table that hands the SSSE3 level an AVX2 kernel passes every test on a machine
// with AVX2 and faults on one without it, so only the kernels' own levels can show it.
//
// How a kernel's level is known: TextToolsPlugin's byte, markup and code-page kernels, ComposerPlugin's
// row kernels and PixelMemoryPlugin's kernels are declared in one namespace per level (texttools::ssse3,
// texttools::markup_simd::sse2, composer::avx2, pixelmemory::sse2, ...); natively the test reads each
// kernel's symbol from the program's own symbol table and takes the level from that namespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "composer/row_kernels.h"
#include "host/cpu_level.h"
#include "pixelmemory/kernels.h"
#include "texttools/bytes/byte_kernels.h"
#include "texttools/codepages/code_page_simd.h"
#include "texttools/markup/markup_simd.h"

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

namespace {

// The function pointers of a kernel table, as addresses: every table is a record of function pointers
// (PixelMemoryPlugin's ends with a flag after them), so no entry a table gains can be missed here.
template <typename Table>
std::vector<std::uintptr_t> EntriesOf(const Table& table, std::size_t pointerBytes = sizeof(Table)) {
    static_assert(sizeof(void (*)()) == sizeof(std::uintptr_t));
    std::vector<std::uintptr_t> entries(pointerBytes / sizeof(std::uintptr_t));
    std::memcpy(entries.data(), &table, entries.size() * sizeof(std::uintptr_t));
    return entries;
}

// PixelMemoryPlugin's table ends with a flag after its kernels, and has no unpacking kernel for a layout
// that is not read from blocks.
std::vector<std::uintptr_t> EntriesOf(const pixelmemory::Kernels& table) {
    std::vector<std::uintptr_t> entries = EntriesOf(table, offsetof(pixelmemory::Kernels, streaming));
    std::erase(entries, std::uintptr_t{0});
    return entries;
}

// --- The processor level and its cap --------------------------------------------------------------------

host::CpuLevel Lower(host::CpuLevel a, host::CpuLevel b) { return a < b ? a : b; }

TEST(CpuLevel, TheCapLowersTheLevelAndNeverRaisesIt) {
    const host::CpuLevel processor = host::ProcessorCpuLevel();
#if defined(__x86_64__)
    EXPECT_GE(processor, host::CpuLevel::Sse2) << "every x86-64 processor has SSE2";
#endif
    for (host::CpuLevel cap : host::kCpuLevels) {
        host::CapCpuLevel(cap);
        EXPECT_EQ(host::UsableCpuLevel(), Lower(cap, processor)) << host::NameOf(cap);
        EXPECT_EQ(host::ProcessorCpuLevel(), processor);
    }
    host::CapCpuLevel(host::kHighestCpuLevel);
    EXPECT_EQ(host::UsableCpuLevel(), processor);
}

// Run by CTest with the cap in the environment and this test alone, so that its question is the
// program's first: the libraries' own tests at each level rely on it.
TEST(CpuLevel, TheEnvironmentCapsTheFirstAnswer) {
    const char* cap = std::getenv(host::kCpuLevelCapVariable);
    if (cap == nullptr) GTEST_SKIP() << host::kCpuLevelCapVariable << " is not set";
    const auto named = std::find_if(std::begin(host::kCpuLevels), std::end(host::kCpuLevels),
                                    [cap](host::CpuLevel level) { return std::string(host::NameOf(level)) == cap; });
    ASSERT_NE(named, std::end(host::kCpuLevels)) << cap << " names no level";
    EXPECT_EQ(host::UsableCpuLevel(), Lower(*named, host::ProcessorCpuLevel()));
}

// --- By the kernels' namespaces -----------------------------------------------------------------------

#if defined(__linux__)

// The functions of this program by their run-time address, under their mangled names, from its own
// symbol table (which holds the hidden and local symbols too).
class ProgramSymbols {
  public:
    ProgramSymbols() {
        std::ifstream file("/proc/self/exe", std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (image_.size() < sizeof(ElfW(Ehdr))) return;
        const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(image_.data());
        const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(image_.data() + header->e_shoff);
        // A position-independent program runs at its load address plus the values of its symbols.
        const std::uintptr_t loadAddress = header->e_type == ET_DYN ? LoadAddress() : 0;
        for (std::size_t s = 0; s < header->e_shnum; ++s) {
            if (sections[s].sh_type != SHT_SYMTAB) continue;
            const char* names = image_.data() + sections[sections[s].sh_link].sh_offset;
            const auto* symbols = reinterpret_cast<const ElfW(Sym)*>(image_.data() + sections[s].sh_offset);
            for (std::size_t i = 0; i < sections[s].sh_size / sizeof(ElfW(Sym)); ++i) {
                if (ELF64_ST_TYPE(symbols[i].st_info) != STT_FUNC || symbols[i].st_value == 0) continue;
                names_[loadAddress + symbols[i].st_value] = names + symbols[i].st_name;
            }
        }
    }

    bool empty() const { return names_.empty(); }

    // The level of the function at `address` from its namespace within `library`, a namespace path
    // ("texttools" for texttools::ssse3::..., "texttools::markup_simd" for its markup kernels), or nothing
    // for a function of no level's namespace.
    std::optional<int> LevelOf(std::uintptr_t address, const std::string& library) const {
        const auto found = names_.find(address);
        if (found == names_.end()) return std::nullopt;
        // Itanium mangling: _ZN, then each enclosing name as its length and its letters.
        std::string prefix = "_ZN";
        for (std::size_t start = 0; start <= library.size();) {
            const std::size_t end = std::min(library.find("::", start), library.size());
            prefix += std::to_string(end - start) + library.substr(start, end - start);
            start = end + 2;
        }
        for (int level = 0; level < host::kCpuLevelCount; ++level) {
            const std::string name = host::NameOf(static_cast<host::CpuLevel>(level));
            if (found->second.starts_with(prefix + std::to_string(name.size()) + name)) return level;
        }
        return std::nullopt;
    }

    std::string NameOf(std::uintptr_t address) const {
        const auto found = names_.find(address);
        return found == names_.end() ? "an address without a symbol" : found->second;
    }

  private:
    static std::uintptr_t LoadAddress() {
        std::uintptr_t address = 0;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
                return 1;  // the first object is the program itself
            },
            &address);
        return address;
    }

    std::vector<char> image_;
    std::map<std::uintptr_t, std::string> names_;
};

// Every entry of each level's table is a function of that level's namespace or of a lower one.
template <typename Table>
void ExpectNoHigherLevel(const ProgramSymbols& symbols, const std::string& library, int level, const Table& table) {
    SCOPED_TRACE(library + " " + host::NameOf(static_cast<host::CpuLevel>(level)));
    const std::vector<std::uintptr_t> entries = EntriesOf(table);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<int> kernelLevel = symbols.LevelOf(entries[i], library);
        ASSERT_TRUE(kernelLevel.has_value())
            << "entry " << i << ", " << symbols.NameOf(entries[i]) << ", is in no instruction-set namespace";
        EXPECT_LE(*kernelLevel, level) << "entry " << i << " is " << symbols.NameOf(entries[i]);
    }
}

// Each level's table is the table of the level below with the level's own kernels laid over it, so no
// entry falls back to a kernel of a lower level than the level below has there. A table laid over a
// lower one than the level below (the plain table, say) loses the kernels of the levels between, and
// still holds no kernel of a higher level.
void ExpectEachLevelOverTheOneBelow(const ProgramSymbols& symbols, const std::string& library,
                                    const std::vector<std::vector<std::uintptr_t>>& tables) {
    SCOPED_TRACE(library);
    for (std::size_t level = 1; level < tables.size(); ++level) {
        ASSERT_EQ(tables[level].size(), tables[level - 1].size());
        for (std::size_t i = 0; i < tables[level].size(); ++i) {
            const std::optional<int> below = symbols.LevelOf(tables[level - 1][i], library);
            const std::optional<int> here = symbols.LevelOf(tables[level][i], library);
            ASSERT_TRUE(below && here) << "level " << level << ", entry " << i << ": a kernel of no level";
            EXPECT_GE(*here, *below) << "level " << level << ", entry " << i << " is "
                                     << symbols.NameOf(tables[level][i]) << ", below the level below's "
                                     << symbols.NameOf(tables[level - 1][i]);
        }
    }
}

class KernelNamespaces : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { symbols_ = new ProgramSymbols(); }
    static void TearDownTestSuite() {
        delete symbols_;
        symbols_ = nullptr;
    }
    void SetUp() override {
        if (symbols_->empty()) GTEST_SKIP() << "this program's symbol table cannot be read";
    }
    static inline const ProgramSymbols* symbols_ = nullptr;
};

TEST_F(KernelNamespaces, ByteKernelTablesHoldNoKernelOfAHigherLevel) {
    for (host::CpuLevel level : host::kCpuLevels) {
        ExpectNoHigherLevel(*symbols_, "texttools", static_cast<int>(level), texttools::KernelsOfLevel(level));
    }
}

TEST_F(KernelNamespaces, MarkupAndCodePageTablesHoldNoKernelOfAHigherLevel) {
    for (host::CpuLevel level : host::kCpuLevels) {
        ExpectNoHigherLevel(*symbols_, "texttools::markup_simd", static_cast<int>(level),
                            texttools::markup_simd::KernelsOfLevel(level));
        ExpectNoHigherLevel(*symbols_, "texttools", static_cast<int>(level), texttools::CodePageKernelsOfLevel(level));
    }
}

TEST_F(KernelNamespaces, ComposerTablesHoldNoKernelOfAHigherLevel) {
    for (host::CpuLevel level : host::kCpuLevels) {
        ExpectNoHigherLevel(*symbols_, "composer", static_cast<int>(level), composer::KernelsFor(level));
    }
}

TEST_F(KernelNamespaces, PixelMemoryTablesHoldNoKernelOfAHigherSet) {
    for (pixelmemory::InstructionSet set : pixelmemory::kInstructionSets) {
        for (pixelmemory::Stores stores : pixelmemory::kStores) {
            SCOPED_TRACE(pixelmemory::NameOf(stores));
            ExpectNoHigherLevel(*symbols_, "pixelmemory", static_cast<int>(set), pixelmemory::KernelsFor(set, stores));
        }
    }
}

TEST_F(KernelNamespaces, EachLevelsTableIsItsKernelsOverTheLevelBelow) {
    std::vector<std::vector<std::uintptr_t>> bytes, rows;
    for (host::CpuLevel level : host::kCpuLevels) {
        bytes.push_back(EntriesOf(texttools::KernelsOfLevel(level)));
        rows.push_back(EntriesOf(composer::KernelsFor(level)));
    }
    ExpectEachLevelOverTheOneBelow(*symbols_, "texttools", bytes);
    ExpectEachLevelOverTheOneBelow(*symbols_, "composer", rows);
    for (pixelmemory::Stores stores : pixelmemory::kStores) {
        SCOPED_TRACE(pixelmemory::NameOf(stores));
        std::vector<std::vector<std::uintptr_t>> pixels;
        for (pixelmemory::InstructionSet set : pixelmemory::kInstructionSets) {
            pixels.push_back(EntriesOf(pixelmemory::KernelsFor(set, stores)));
        }
        ExpectEachLevelOverTheOneBelow(*symbols_, "pixelmemory", pixels);
    }
}

#endif  // __linux__

}  // namespace
