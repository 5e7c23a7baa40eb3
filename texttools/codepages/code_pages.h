// The single-byte code pages ISO 8859-1 and Windows-1252: a 256-entry table per page, indexed by the
// byte, and coders between UTF-16 code units and the page's bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "texttools/byte_text.h"
#include "texttools/utf16_text.h"

namespace texttools {

using CodePageTable = std::array<char16_t, 256>;

// Entry k holds k.
inline constexpr CodePageTable kIso8859Table = [] {
    CodePageTable table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) table[byte] = static_cast<char16_t>(byte);
    return table;
}();

// Windows-1252: ISO 8859-1 but for 0x80 to 0x9F, which hold typographic characters. The five bytes
// that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) hold 0.
inline constexpr CodePageTable kCp1252Table = [] {
    CodePageTable table = kIso8859Table;
    constexpr char16_t kHighControls[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80 to 0x87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88 to 0x8F
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90 to 0x97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98 to 0x9F
    };
    for (std::size_t i = 0; i < 32; ++i) table[0x80 + i] = kHighControls[i];
    return table;
}();

enum class CodePage { Iso8859, Cp1252 };

const CodePageTable& TableOf(CodePage page);

// The lowest byte whose entry is `unit`, or -1 when the page has none: constant time.
int FindCodePageByte(CodePage page, char16_t unit);

// Writes one byte per unit of `text` that the page holds (the lowest byte holding it) and drops the
// others; answers the bytes written, at most text.units.
std::size_t EncodeToCodePage(CodePage page, Utf16Text text, unsigned char* out);

// Writes the unit of each byte of `text`, little-endian: 2 × text.size bytes.
void DecodeFromCodePage(CodePage page, ByteText text, unsigned char* out);

}  // namespace texttools
