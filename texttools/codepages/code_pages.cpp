#include "texttools/codepages/code_pages.h"

#include <algorithm>
#include <cstring>

#include "texttools/codepages/code_page_simd.h"
#include "texttools/unit_map.h"

namespace texttools {
namespace plain {
namespace {

unsigned UnitAt(const unsigned char* units, std::size_t index) { return units[2 * index] | units[2 * index + 1] << 8; }

// The units of the whole blocks of 8 in `count`.
constexpr std::size_t WholeBlocks(std::size_t count) { return count - count % 8; }

}  // namespace

std::size_t DecodeBlocks(const unsigned char*, std::size_t, unsigned char*, const char16_t*, IdentityRange) {
    return 0;
}

std::size_t EncodeIdentityBlocks(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                 IdentityRange range) {
    const std::size_t end = WholeBlocks(count);
    std::size_t done = 0;
    for (; done < end; ++done) {
        const unsigned unit = UnitAt(units, done);
        if (unit > 0xFF || (unit >= range.excludedFirst && unit < range.excludedEnd)) break;
        bytes[done] = static_cast<unsigned char>(unit);
    }
    return done;
}

std::size_t EncodeBlocksDroppingHigh(const unsigned char* units, std::size_t count, unsigned char* bytes,
                                     std::size_t* written) {
    const std::size_t end = WholeBlocks(count);
    std::size_t out = 0;
    for (std::size_t done = 0; done < end; ++done) {
        const unsigned unit = UnitAt(units, done);
        bytes[out] = static_cast<unsigned char>(unit);
        out += unit <= 0xFF ? 1 : 0;
    }
    *written = out;
    return end;
}

}  // namespace plain

namespace {

constexpr CodePageKernelTable kPlainKernels = {&plain::DecodeBlocks, &plain::EncodeIdentityBlocks,
                                               &plain::EncodeBlocksDroppingHigh};
#if defined(QZR_HAVE_CODE_PAGE_SIMD_KERNELS)
constexpr CodePageKernelTable kSse2Kernels = {&sse2::DecodeBlocks, &sse2::EncodeIdentityBlocks,
                                              &sse2::EncodeBlocksDroppingHigh};
constexpr CodePageKernelTable WithSsse3(CodePageKernelTable table) {
    table.EncodeBlocksDroppingHigh = &ssse3::EncodeBlocksDroppingHigh;
    return table;
}
constexpr CodePageKernelTable kSsse3Kernels = WithSsse3(kSse2Kernels);
constexpr host::TablePerLevel<CodePageKernelTable> kTablePerLevel = {&kPlainKernels, &kSse2Kernels, &kSsse3Kernels,
                                                                     &kSsse3Kernels, &kSsse3Kernels};
#else
constexpr host::TablePerLevel<CodePageKernelTable> kTablePerLevel = {&kPlainKernels, &kPlainKernels, &kPlainKernels,
                                                                     &kPlainKernels, &kPlainKernels};
#endif

// The inverse of a code page as a unit map to a candidate byte: the lowest byte that holds the unit, or,
// for a unit the page lacks, byte 0, whose entry is then another unit. A candidate is the answer
// exactly when the table holds the unit there, which the encoder checks without a branch.
template <const CodePageTable& table>
struct InversePage {
    static constexpr std::array<UnitMapping, 256> kMappings = [] {
        std::array<UnitMapping, 256> mappings{};
        for (std::size_t byte = 0; byte < 256; ++byte) mappings[byte] = {table[byte], static_cast<std::uint8_t>(byte)};
        return mappings;  // in byte order, so the first mapping of a unit is its lowest byte
    }();
    static constexpr auto kCandidates = BuildUnitMap<CountKeyPages(kMappings)>(kMappings, /*absent=*/0);
};

// Where a page's table is the identity: every value below 0x100 but those of one range.
constexpr bool IsIdentityOutside(const CodePageTable& table, IdentityRange range) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool excluded = byte >= range.excludedFirst && byte < range.excludedEnd;
        if ((table[byte] == byte) == excluded) return false;
    }
    return true;
}
constexpr IdentityRange kIso8859Identity = {0, 0};
constexpr IdentityRange kCp1252Identity = {0x80, 0xA0};
static_assert(IsIdentityOutside(kIso8859Table, kIso8859Identity));
static_assert(IsIdentityOutside(kCp1252Table, kCp1252Identity));

// The block of the identity encoder: when fewer units are left, the plain loop codes them.
constexpr std::size_t kEncodeBlock = 8;

constexpr bool HoldsNothingAbove0xFF(const CodePageTable& table) {
    for (char16_t unit : table) {
        if (unit > 0xFF) return false;
    }
    return true;
}

template <const CodePageTable& table>
std::size_t EncodePlain(Utf16Text text, std::size_t from, std::size_t to, unsigned char* out) {
    constexpr auto& candidates = InversePage<table>::kCandidates;
    std::size_t written = 0;
    for (std::size_t i = from; i < to; ++i) {
        const char16_t unit = text[i];
        const std::uint8_t byte = candidates[unit];
        out[written] = byte;
        written += table[byte] == unit ? 1 : 0;
    }
    return written;
}

template <const CodePageTable& table>
void DecodePlain(const unsigned char* bytes, std::size_t count, unsigned char* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = table[bytes[i]];
        std::memcpy(out + 2 * i, &unit, 2);
    }
}

template <const CodePageTable& table, const IdentityRange& identity>
std::size_t Encode(Utf16Text text, unsigned char* out) {
    const CodePageKernelTable& kernels = CodePageKernelsOfLevel(host::UsableCpuLevel());
    std::size_t read = 0;
    std::size_t written = 0;
    if constexpr (HoldsNothingAbove0xFF(table) && identity.excludedFirst == identity.excludedEnd) {
        // Every unit is its own byte or dropped: whole blocks at once, the tail by the table.
        read = kernels.EncodeBlocksDroppingHigh(text.bytes, text.units, out, &written);
        return written + EncodePlain<table>(text, read, text.units, out + written);
    }
    while (read < text.units) {
        // Runs of identity units at once; the unit that stops a run, or the tail, by the table.
        const std::size_t run =
            kernels.EncodeIdentityBlocks(text.bytes + 2 * read, text.units - read, out + written, identity);
        read += run;
        written += run;
        const std::size_t left = text.units - read;
        const std::size_t stop = read + (left < kEncodeBlock ? left : 1);
        written += EncodePlain<table>(text, read, stop, out + written);
        read = stop;
    }
    return written;
}

template <const CodePageTable& table, const IdentityRange& identity>
void Decode(ByteText text, unsigned char* out) {
    const std::size_t done =
        CodePageKernelsOfLevel(host::UsableCpuLevel()).DecodeBlocks(text.data, text.size, out, table.data(), identity);
    DecodePlain<table>(text.data + done, text.size - done, out + 2 * done);
}

}  // namespace

const CodePageKernelTable& CodePageKernelsOfLevel(host::CpuLevel level) {
    return host::TableOfLevel(kTablePerLevel, level);
}

const CodePageTable& TableOf(CodePage page) { return page == CodePage::Iso8859 ? kIso8859Table : kCp1252Table; }

int FindCodePageByte(CodePage page, char16_t unit) {
    const std::uint8_t byte = page == CodePage::Iso8859 ? InversePage<kIso8859Table>::kCandidates[unit]
                                                        : InversePage<kCp1252Table>::kCandidates[unit];
    return TableOf(page)[byte] == unit ? byte : -1;
}

std::size_t EncodeToCodePage(CodePage page, Utf16Text text, unsigned char* out) {
    return page == CodePage::Iso8859 ? Encode<kIso8859Table, kIso8859Identity>(text, out)
                                     : Encode<kCp1252Table, kCp1252Identity>(text, out);
}

void DecodeFromCodePage(CodePage page, ByteText text, unsigned char* out) {
    if (page == CodePage::Iso8859) {
        Decode<kIso8859Table, kIso8859Identity>(text, out);
    } else {
        Decode<kCp1252Table, kCp1252Identity>(text, out);
    }
}

}  // namespace texttools
