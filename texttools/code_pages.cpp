#include "texttools/code_pages.h"

#include <cstring>

#include "texttools/unit_map.h"

namespace texttools {
namespace {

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

template <const CodePageTable& table>
std::size_t Encode(Utf16Text text, unsigned char* out) {
    constexpr auto& candidates = InversePage<table>::kCandidates;
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.units; ++i) {
        const char16_t unit = text[i];
        const std::uint8_t byte = candidates[unit];
        out[written] = byte;
        written += table[byte] == unit ? 1 : 0;
    }
    return written;
}

template <const CodePageTable& table>
void Decode(ByteText text, unsigned char* out) {
    for (std::size_t i = 0; i < text.size; ++i) {
        const char16_t unit = table[text.data[i]];
        std::memcpy(out + 2 * i, &unit, 2);
    }
}

}  // namespace

const CodePageTable& TableOf(CodePage page) { return page == CodePage::Iso8859 ? kIso8859Table : kCp1252Table; }

int FindCodePageByte(CodePage page, char16_t unit) {
    const std::uint8_t byte = page == CodePage::Iso8859 ? InversePage<kIso8859Table>::kCandidates[unit]
                                                        : InversePage<kCp1252Table>::kCandidates[unit];
    return TableOf(page)[byte] == unit ? byte : -1;
}

std::size_t EncodeToCodePage(CodePage page, Utf16Text text, unsigned char* out) {
    return page == CodePage::Iso8859 ? Encode<kIso8859Table>(text, out) : Encode<kCp1252Table>(text, out);
}

void DecodeFromCodePage(CodePage page, ByteText text, unsigned char* out) {
    if (page == CodePage::Iso8859) {
        Decode<kIso8859Table>(text, out);
    } else {
        Decode<kCp1252Table>(text, out);
    }
}

}  // namespace texttools
