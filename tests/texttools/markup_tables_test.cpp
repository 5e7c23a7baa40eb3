// The tables behind the HTML and code-page coders, and their constant-time look-ups, checked against
// plain linear scans of the same tables over every 16-bit unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "texttools/codepages/code_pages.h"
#include "texttools/markup/entity_table.h"

namespace {

using texttools::CodePage;
using texttools::EntityRow;
using texttools::kEntityTable;

// Returns the row's address and not a copy, so that the tests can require the fast look-up to end
// at the very same row, or at null when there is none. Strictly ascending code points, checked
// below, mean that at most one row can match.
const EntityRow* ScanByCodePoint(char16_t unit) {
    for (const EntityRow& row : kEntityTable) {
        if (row.codePoint == unit) return &row;
    }
    return nullptr;
}

// The form of std::equal with both ends also compares the lengths, so a name cut short or
// lengthened does not match.
const EntityRow* ScanByName(std::u16string_view name) {
    for (const EntityRow& row : kEntityTable) {
        if (std::equal(row.name.begin(), row.name.end(), name.begin(), name.end())) return &row;
    }
    return nullptr;
}

// Going upwards makes the lowest byte win where a unit is held more than once: unit 0 in
// Windows-1252 gives byte 0, not 0x81. A unit the page lacks gives -1, the value FindCodePageByte
// is held to as well.
int ScanCodePage(CodePage page, char16_t unit) {
    const texttools::CodePageTable& table = texttools::TableOf(page);
    for (int byte = 0; byte < 256; ++byte) {
        if (table[byte] == unit) return byte;
    }
    return -1;
}

TEST(EntityTable, RowsAreInAscendingCodePointOrder) {
    EXPECT_EQ(kEntityTable[0].name, "quot");
    EXPECT_EQ(kEntityTable[2].name, "apos");
    EXPECT_EQ(kEntityTable[2].codePoint, 39);
    std::set<std::string_view> names;
    for (std::size_t row = 0; row < kEntityTable.size(); ++row) {
        SCOPED_TRACE(kEntityTable[row].name);
        // The strict comparison rules out two rows for one code point. Row 0 is left out because
        // row - 1 would wrap around.
        if (row > 0) EXPECT_LT(kEntityTable[row - 1].codePoint, kEntityTable[row].codePoint);
        // insert reports false in .second for a name that is already in the set, so this catches
        // duplicates.
        EXPECT_TRUE(names.insert(kEntityTable[row].name).second);
        EXPECT_LE(kEntityTable[row].name.size(), texttools::kLongestEntityName);
        EXPECT_TRUE(std::all_of(kEntityTable[row].name.begin(), kEntityTable[row].name.end(),
                                [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }));
    }
}

// The HTML 4.01 entity sets as Debian's sgml-data ships them: name to code point, from lines such as
// <!ENTITY nbsp   CDATA "&#160;" -- no-break space ...
std::map<std::string, int> ReadSgmlEntitySets() {
    std::map<std::string, int> entities;
    // The first group takes the name and the second the decimal value, so the nbsp line above
    // yields nbsp and 160. Declarations of another shape are passed over.
    const std::regex declaration(R"(<!ENTITY\s+([A-Za-z0-9]+)\s+CDATA\s+"&#([0-9]+);")");
    for (const char* set : {"HTMLlat1.ent", "HTMLsymbol.ent", "HTMLspecial.ent"}) {
        // The set's name is appended directly, so the directory macro has to end with a separator.
        const std::string path = std::string(QZR_SGML_ENTITY_DIR) + set;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            // An ASSERT cannot be used in a function that returns a value. Carrying on also
            // reports every unreadable set in one run.
            ADD_FAILURE() << "cannot read " << path << " (Debian package sgml-data)";
            continue;
        }
        std::string text;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
        std::fclose(file);
        // The iterator refers to both the text and the expression, so the two must outlive the
        // loop.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator();
             ++it) {
            entities[(*it)[1].str()] = std::stoi((*it)[2].str());
        }
    }
    return entities;
}

TEST(EntityTable, EqualsTheHtml401EntitySetsPlusApos) {
    std::map<std::string, int> expected = ReadSgmlEntitySets();
    // Counting first shows a set that was read badly as such, before it could be mistaken for a
    // wrong table.
    EXPECT_EQ(expected.size(), 252u);
    EXPECT_EQ(expected.count("apos"), 0u) << "HTML 4.01 has no apos";
    expected["apos"] = 39;
    std::map<std::string, int> ours;
    for (const EntityRow& row : kEntityTable) ours[std::string(row.name)] = row.codePoint;
    // Comparing whole maps works in both directions: a missing name, a surplus one and a wrong
    // code point all fail.
    EXPECT_EQ(ours, expected);
}

TEST(EntityTable, CodePointLookUpEqualsTheScanForEveryUnit) {
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        ASSERT_EQ(texttools::FindEntityByCodePoint(static_cast<char16_t>(unit)),
                  ScanByCodePoint(static_cast<char16_t>(unit)))
            << "U+" << std::hex << unit;
    }
}

// Every name, and what lies next to the names: each as a one-unit body of every 16-bit unit, all
// two-unit ASCII bodies, and each name cut short, lengthened, or with one unit changed.
std::vector<std::u16string> CandidateNames() {
    std::vector<std::u16string> candidates;
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) candidates.push_back({static_cast<char16_t>(unit)});
    for (char16_t a = 0; a < 0x80; ++a) {
        for (char16_t b = 0; b < 0x80; ++b) candidates.push_back({a, b});
    }
    // Zero, a digit, a letter of either case, and values at and beyond the end of ASCII, each put
    // at every position of every name.
    const char16_t changes[] = {0, u'1', u'a', u'Z', 0x7F, 0x80, 0xFF};
    for (const EntityRow& row : kEntityTable) {
        const std::u16string name(row.name.begin(), row.name.end());
        candidates.push_back(name);
        // Length 0 is included, so the empty name is a candidate too.
        for (std::size_t length = 0; length < name.size(); ++length) candidates.push_back(name.substr(0, length));
        // The added zero is a real unit of the string, and the look-up receives it through the
        // length.
        for (char16_t extra : {u'a', u'1', u';', u'\0'}) candidates.push_back(name + extra);
        for (std::size_t i = 0; i < name.size(); ++i) {
            for (char16_t change : changes) {
                std::u16string changed = name;
                changed[i] = change;
                candidates.push_back(changed);
                // Some of these are names themselves: Agrave with its first letter flipped is
                // agrave. For this reason the scan, and not the way a candidate was made, decides
                // what the look-up must return.
                changed[i] = static_cast<char16_t>(name[i] ^ 0x20);  // the other case of a letter
                candidates.push_back(changed);
                // For a, 0x61 becomes 0x161, which would still match if the look-up compared low
                // bytes alone.
                changed[i] = static_cast<char16_t>(name[i] + 0x100);  // same low byte, another unit
                candidates.push_back(changed);
            }
        }
    }
    return candidates;
}

TEST(EntityTable, NameLookUpEqualsTheScan) {
    for (const std::u16string& name : CandidateNames()) {
        const EntityRow* scanned = ScanByName(name);
        ASSERT_EQ(texttools::FindEntityByName(name.data(), name.size()), scanned)
            << std::string(name.begin(), name.end()) << " (" << name.size() << " units)";
    }
    // Here the expected row is known without the scan, so a mistake shared by scan and look-up
    // would still show.
    for (const EntityRow& row : kEntityTable) {
        const std::u16string name(row.name.begin(), row.name.end());
        EXPECT_EQ(texttools::FindEntityByName(name.data(), name.size()), &row) << row.name;
    }
}

TEST(CodePages, Tables) {
    for (int byte = 0; byte < 256; ++byte) EXPECT_EQ(texttools::kIso8859Table[byte], byte);
    // The entries sit at both edges of the range that Windows-1252 remaps, 0x80 to 0x9F, and at
    // the bytes it leaves undefined, whose entry is 0.
    const std::pair<int, char16_t> cp1252Entries[] = {
        {0x7F, 0x7F}, {0x80, 0x20AC}, {0x81, 0},    {0x82, 0x201A}, {0x8D, 0},      {0x8F, 0},      {0x90, 0},
        {0x9D, 0},    {0x9F, 0x0178}, {0xA0, 0xA0}, {0xFF, 0xFF},   {0x8C, 0x0152}, {0x99, 0x2122},
    };
    for (auto [byte, unit] : cp1252Entries) EXPECT_EQ(texttools::kCp1252Table[byte], unit) << byte;
    // Code point 0 is held six times; the lowest byte wins.
    EXPECT_EQ(std::count(texttools::kCp1252Table.begin(), texttools::kCp1252Table.end(), 0), 6);
}

// What the system's own converter makes of one byte of a code page: its UTF-16 unit, or -1 when the
// converter rejects the byte.
#if defined(_WIN32)
int SystemDecode(CodePage page, unsigned char byte) {
    // 28591 is the Windows identifier of ISO 8859-1.
    const UINT codePage = page == CodePage::Iso8859 ? 28591 : 1252;
    wchar_t unit = 0;
    const int units =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(&byte), 1, &unit, 1);
    return units == 1 ? unit : -1;
}
#else
int SystemDecode(CodePage page, unsigned char byte) {
    // The byte order is named in the target because plain UTF-16 may put a byte order mark in
    // front, and the output would then be four bytes instead of two.
    const iconv_t converter = iconv_open("UTF-16LE", page == CodePage::Iso8859 ? "ISO-8859-1" : "WINDOWS-1252");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    // iconv reports a rejected byte as -1 converted to size_t. The second test accepts exactly one
    // UTF-16 unit, two of the four bytes of room.
    if (converted == static_cast<std::size_t>(-1) || sizeof out - outLeft != 2) return -1;
    // The low byte comes first: byte 0x80 of Windows-1252 arrives as AC 20 and gives 0x20AC.
    return out[0] | out[1] << 8;
}
#endif

TEST(CodePages, EveryEntryEqualsTheSystemConverter) {
    for (CodePage page : {CodePage::Iso8859, CodePage::Cp1252}) {
        const texttools::CodePageTable& table = texttools::TableOf(page);
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(testing::Message() << "page " << static_cast<int>(page) << " byte 0x" << std::hex << byte);
            const int system = SystemDecode(page, static_cast<unsigned char>(byte));
            const bool undefined = page == CodePage::Cp1252 &&
                                   (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D);
            if (undefined) {
                // Left undefined by the code page: glibc rejects these bytes, Windows passes them through
                // as the C1 control of the same value. Our table holds 0 there.
                EXPECT_TRUE(system == -1 || system == byte) << system;
                EXPECT_EQ(table[byte], 0);
            } else {
                EXPECT_EQ(table[byte], system);
            }
        }
    }
}

TEST(CodePages, InverseLookUpEqualsTheLowestIndexScanForEveryUnit) {
    for (CodePage page : {CodePage::Iso8859, CodePage::Cp1252}) {
        // U+0081 shows why every unit is tried: Windows-1252 holds 0 at byte 0x81, so the look-up
        // must return -1 and not the byte of the same value.
        for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
            ASSERT_EQ(texttools::FindCodePageByte(page, static_cast<char16_t>(unit)),
                      ScanCodePage(page, static_cast<char16_t>(unit)))
                << "page " << static_cast<int>(page) << " U+" << std::hex << unit;
        }
    }
}

TEST(CodePages, EncoderEqualsTheScan) {
    // Every unit once, in one text: the branch-free encoder writes exactly the bytes the scan finds.
    std::vector<unsigned char> units;
    for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        units.push_back(static_cast<unsigned char>(unit & 0xFF));
        units.push_back(static_cast<unsigned char>(unit >> 8));
    }
    // The text is a view of the byte vector with its length in units, so the vector must stay
    // alive and unchanged while it is used.
    const texttools::Utf16Text text = {units.data(), units.size() / 2};
    for (CodePage page : {CodePage::Iso8859, CodePage::Cp1252}) {
        std::string expected;
        for (std::uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
            const int byte = ScanCodePage(page, static_cast<char16_t>(unit));
            // Units the page lacks are dropped without a substitute. Of the 65536 units, 256
            // survive for ISO 8859-1 and 251 for Windows-1252, whose five undefined bytes add
            // nothing.
            if (byte >= 0) expected.push_back(static_cast<char>(byte));
        }
        // One byte per unit is the most the encoder can produce, so the room does not depend on
        // how many units are dropped.
        std::vector<unsigned char> out(text.units);
        const std::size_t written = texttools::EncodeToCodePage(page, text, out.data());
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written)), expected);
    }
}

}  // namespace
