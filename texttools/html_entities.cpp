#include "texttools/html_entities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "texttools/entity_table.h"

namespace texttools {
namespace {

constexpr char16_t kApostrophe = u'\'';

// Units below 0x80 that the encoder writes as they are: all but the apostrophe and the table's rows.
constexpr std::array<bool, 0x80> kAsciiPassesUnchanged = [] {
    std::array<bool, 0x80> passes{};
    passes.fill(true);
    for (const EntityRow& row : kEntityTable) {
        if (row.codePoint < 0x80) passes[row.codePoint] = false;
    }
    passes[kApostrophe] = false;
    return passes;
}();

bool PassesUnchanged(char16_t unit) { return unit < 0x80 && kAsciiPassesUnchanged[unit]; }

// The body of a numeric reference, "#" and the decimal digits of `value`.
void AppendDecimalReference(std::uint32_t value, WideTextBuffer& out) {
    char body[12];
    char* start = body + sizeof body;
    do {
        *--start = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    *--start = '#';
    out.AppendReference(std::string_view(start, static_cast<std::size_t>(body + sizeof body - start)));
}

// Encodes the unit at `index`, which does not pass unchanged; answers how many units it took.
std::size_t EncodeUnit(Utf16Text text, std::size_t index, WideTextBuffer& out) {
    const char16_t unit = text[index];
    if (unit == kApostrophe) {
        // HTML 4 has no apos: the table's row serves the decoder only.
        out.AppendReference("#39");
    } else if (const EntityRow* row = FindEntityByCodePoint(unit)) {
        out.AppendReference(row->name);
    } else if (unit < 0x80) {
        out.AppendUnit(unit);
    } else if (IsHighSurrogate(unit) && index + 1 < text.units && IsLowSurrogate(text[index + 1])) {
        const std::uint32_t codePoint = 0x10000 + ((std::uint32_t{unit} - 0xD800) << 10) + (text[index + 1] - 0xDC00);
        AppendDecimalReference(codePoint, out);
        return 2;
    } else {
        AppendDecimalReference(unit, out);
    }
    return 1;
}

// --- Decoding ---------------------------------------------------------------------------------------------
constexpr std::size_t kMaxHexDigits = 6;
constexpr std::uint32_t kLargestCodePoint = 0x10FFFF;
constexpr std::uint32_t kNoCodePoint = 0;  // 0 is never a reference's value

int HexDigitValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') return unit - u'0';
    if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
    return -1;
}

// The value of a numeric body ("#65", "#x41"), or kNoCodePoint. Digits are read up to the end of the
// body or the first unit that is neither a digit nor '-'; a '-' read among them spoils the reference.
std::uint32_t NumericValue(const char16_t* body, std::size_t length) {
    const bool hex = length >= 2 && body[1] == u'x';
    const std::size_t first = hex ? 2 : 1;
    const std::size_t end = hex ? std::min(length, first + kMaxHexDigits) : length;
    std::uint32_t value = 0;
    for (std::size_t i = first; i < end; ++i) {
        if (body[i] == u'-') return kNoCodePoint;
        const int digit = hex ? HexDigitValue(body[i]) : (body[i] >= u'0' && body[i] <= u'9' ? body[i] - u'0' : -1);
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    // A body holds at most 7 decimal or 6 hex digits, so the value cannot wrap around before this test.
    return value <= kLargestCodePoint ? value : kNoCodePoint;
}

// Decodes the reference whose '&' is at `index`, or writes the '&' alone; answers how many units it took.
std::size_t DecodeReference(Utf16Text text, std::size_t index, WideTextBuffer& out) {
    // The body runs to the next ';' or, when none follows, to the end of the text; a body longer than
    // any valid one is no reference, so the search stops after kLongestEntityName + 1 units.
    const std::size_t bodyStart = index + 1;
    const std::size_t remaining = text.units - bodyStart;
    const std::size_t searched = std::min(remaining, kLongestEntityName + 1);
    std::size_t length = 0;
    while (length < searched && text[bodyStart + length] != u';') ++length;
    const bool terminated = length < searched;
    if (!terminated && remaining > kLongestEntityName) length = 0;  // too long to be a reference
    std::uint32_t codePoint = kNoCodePoint;
    if (length != 0) {
        char16_t body[kLongestEntityName];
        for (std::size_t i = 0; i < length; ++i) body[i] = text[bodyStart + i];
        if (const EntityRow* row = FindEntityByName(body, length)) {
            codePoint = row->codePoint;
        } else if (body[0] == u'#') {
            codePoint = NumericValue(body, length);
        }
    }
    if (codePoint == kNoCodePoint) {
        out.AppendUnit(u'&');
        return 1;
    }
    if (codePoint <= 0xFFFF) {
        out.AppendUnit(static_cast<char16_t>(codePoint));
    } else {
        out.AppendUnit(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
        out.AppendUnit(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
    }
    return 1 + length + (terminated ? 1 : 0);
}

}  // namespace

bool IsHtmlReady(ByteText text) {
    return std::all_of(text.data, text.data + text.size, [](unsigned char byte) { return PassesUnchanged(byte); });
}

void EncodeHtmlReferences(Utf16Text text, WideTextBuffer& out) {
    std::size_t index = 0;
    while (index < text.units) {
        std::size_t runEnd = index;
        while (runEnd < text.units && PassesUnchanged(text[runEnd])) ++runEnd;
        out.AppendUnits(text.bytes + 2 * index, runEnd - index);
        if (runEnd == text.units) break;
        index = runEnd + EncodeUnit(text, runEnd, out);
    }
}

void DecodeHtmlReferences(Utf16Text text, WideTextBuffer& out) {
    std::size_t index = 0;
    while (index < text.units) {
        std::size_t ampersand = index;
        while (ampersand < text.units && text[ampersand] != u'&') ++ampersand;
        out.AppendUnits(text.bytes + 2 * index, ampersand - index);
        if (ampersand == text.units) break;
        index = ampersand + DecodeReference(text, ampersand, out);
    }
}

}  // namespace texttools
