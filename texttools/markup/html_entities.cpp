#include "texttools/markup/html_entities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "texttools/markup/entity_table.h"
#include "texttools/markup/markup_simd.h"
#include "texttools/sizes.h"

namespace texttools {
namespace {

constexpr char16_t kApostrophe = u'\'';

// What the encoder writes for the unit of each row: "&name;", but &#39; for the apostrophe, since
// HTML 4 has no apos (the table's row serves the decoder only).
struct Reference {
    char16_t units[kLongestEntityName + 2];
    std::uint8_t length;
};

constexpr std::array<Reference, kEntityTable.size()> kReferenceOfRow = [] {
    std::array<Reference, kEntityTable.size()> references{};
    for (std::size_t row = 0; row < kEntityTable.size(); ++row) {
        const std::string_view name = kEntityTable[row].codePoint == kApostrophe ? "#39" : kEntityTable[row].name;
        Reference& reference = references[row];
        reference.units[0] = u'&';
        for (std::size_t i = 0; i < name.size(); ++i) reference.units[1 + i] = static_cast<unsigned char>(name[i]);
        reference.units[1 + name.size()] = u';';
        reference.length = static_cast<std::uint8_t>(name.size() + 2);
    }
    return references;
}();
static_assert(kEntityRowPlusOneByCodePoint[kApostrophe] != 0, "the apostrophe's reference hangs on its row");

bool PassesUnchanged(char16_t unit) { return unit < 0x80 && kAsciiPassesUnchanged[unit]; }

// The encoder writes in place into room reserved once for all it writes and a spare: a reference is
// stored at its row's fixed width (kLongestEntityName + 2 units), and the run copy stores a block of
// eight units beyond its run.
constexpr std::size_t kMostUnitsPerUnit = kLongestEntityName + 2;
// The longest reference for a unit below 0x80: a row's name (&quot;), or the apostrophe's &#39;.
constexpr std::size_t kMostUnitsPerAsciiUnit = [] {
    std::size_t most = std::string_view("&#39;").size();
    for (const EntityRow& row : kEntityTable) {
        if (row.codePoint < 0x80) most = std::max(most, row.name.size() + 2);
    }
    return most;
}();
constexpr std::size_t kRunCopySpareUnits = 8;
constexpr std::size_t kEncodeSpareUnits = std::max(kMostUnitsPerUnit, kRunCopySpareUnits);

void PutUnit(unsigned char*& out, char16_t unit) {
    std::memcpy(out, &unit, 2);
    out += 2;
}

// The code point that the unit at `index` stands for with the unit after it, a valid surrogate pair,
// or none.
std::uint32_t PairedCodePoint(Utf16Text text, std::size_t index) {
    const char16_t unit = text[index];
    if (!IsHighSurrogate(unit) || index + 1 >= text.units || !IsLowSurrogate(text[index + 1])) return 0;
    return 0x10000 + ((std::uint32_t{unit} - 0xD800) << 10) + (text[index + 1] - 0xDC00);
}

// &#, the decimal digits of `value` without leading zeros, and ;.
void PutDecimalReference(std::uint32_t value, unsigned char*& out) {
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    PutUnit(out, u'&');
    PutUnit(out, u'#');
    while (count != 0) PutUnit(out, static_cast<unsigned char>(digits[--count]));
    PutUnit(out, u';');
}

// Writes the reference for the unit at `index`, which does not pass unchanged; answers how many units
// it took.
std::size_t PutReference(Utf16Text text, std::size_t index, unsigned char*& out) {
    const char16_t unit = text[index];
    if (const std::uint8_t rowPlusOne = kEntityRowPlusOneByCodePoint[unit]; rowPlusOne != 0) {
        const Reference& reference = kReferenceOfRow[rowPlusOne - 1];
        std::memcpy(out, reference.units, sizeof reference.units);  // fixed width: the room has it
        out += 2 * reference.length;
        return 1;
    }
    // A pair as its code point; any other unit, 0x80 and above or a lone surrogate, as its value.
    const std::uint32_t paired = PairedCodePoint(text, index);
    PutDecimalReference(paired != 0 ? paired : unit, out);
    return paired != 0 ? 2 : 1;
}

// Copies the units from `index` up to the first that does not pass unchanged (or `end`); answers how
// many. May store up to kRunCopySpareUnits units beyond them.
std::size_t CopyRun(Utf16Text text, std::size_t index, std::size_t end, const markup_simd::MarkupKernelTable& kernels,
                    unsigned char* out) {
    return kernels.CopyUnitsToEncode(text.bytes + 2 * index, end - index, out);
}

// Encodes the text 16 units a block while a whole block remains: the block's units to encode are found
// at once, and each run between them is copied by a fixed store of the 16 units from its start (the
// room holds them: those units, if they all passed, would be written there). Answers the units read.
std::size_t EncodeByBlocks(Utf16Text text, const markup_simd::MarkupKernelTable& kernels, unsigned char*& written) {
    constexpr std::size_t kBlockUnits = markup_simd::kMaskBlockUnits;
    std::size_t index = 0;  // the first unit not yet written
    while (index + kBlockUnits <= text.units) {
        const std::size_t block = index;
        std::uint32_t toEncode = kernels.MaskUnitsToEncode(text.bytes + 2 * block);
        if (toEncode == 0) {
            std::memcpy(written, text.bytes + 2 * block, 2 * kBlockUnits);
            written += 2 * kBlockUnits;
            index += kBlockUnits;
            continue;
        }
        do {
            const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(toEncode));
            toEncode &= toEncode - 1;
            if (at < index) continue;  // the low unit of a pair, written with the high one
            // From `index`, a whole block lies within the text only while the block started there does.
            if (index + kBlockUnits <= text.units) {
                std::memcpy(written, text.bytes + 2 * index, 2 * kBlockUnits);
            } else {
                std::memcpy(written, text.bytes + 2 * index, 2 * (at - index));
            }
            written += 2 * (at - index);
            index = at + PutReference(text, at, written);
        } while (toEncode != 0);
        // The units after the last reference pass unchanged; the next block starts with them.
    }
    return index;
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

HtmlEncoding::HtmlEncoding(Utf16Text text) : text_(text) {
    // Each unit that does not pass unchanged gives at most kMostUnitsPerAsciiUnit units when it is
    // below 0x80, kMostUnitsPerUnit otherwise (a surrogate pair gives at most that for its two).
    // Weighing them is one quick pass, where the exact length would take a look-up a unit. The bound's
    // spare costs little, since the system backs a large block's pages only when they are first
    // written, but the tighter bound lets the block of a longer text be kept between calls.
    constexpr unsigned kAsciiGrowth = kMostUnitsPerAsciiUnit - 1;
    constexpr unsigned kOtherGrowth = kMostUnitsPerUnit - 1;
    const std::uint64_t growth =
        markup_simd::SelectedKernels().WeighUnitsToEncode(text.bytes, text.units, kAsciiGrowth, kOtherGrowth);
    // In 64 bits: a unit gives up to 10, more than a 32-bit size_t holds for a long text.
    unitsBound_ = GrownUnitCount(text.units, growth);
}

std::size_t HtmlEncoding::capacity() const {
    // What the room for the bound and the spare needs in a WideTextBuffer.
    if (!unitsBound_) return 0;
    const std::size_t units = SaturatingSum(*unitsBound_, kEncodeSpareUnits, WideTextBuffer::kReserveUnits);
    return units <= SIZE_MAX / 2 ? 2 * units : SIZE_MAX;
}

void EncodeHtmlReferences(Utf16Text text, WideTextBuffer& out) { EncodeHtmlReferences(HtmlEncoding(text), out); }

void EncodeHtmlReferences(const HtmlEncoding& encoding, WideTextBuffer& out) {
    const Utf16Text text = encoding.text();
    if (text.units == 0 || !encoding.unitsBound()) return;
    unsigned char* const room = out.Room(SaturatingSum(*encoding.unitsBound(), kEncodeSpareUnits));
    if (room == nullptr) return;  // the buffer is empty for good
    const markup_simd::MarkupKernelTable& kernels = markup_simd::SelectedKernels();
    unsigned char* written = room;
    std::size_t index = EncodeByBlocks(text, kernels, written);
    while (index < text.units) {
        const std::size_t run = CopyRun(text, index, text.units, kernels, written);
        index += run;
        written += 2 * run;
        if (index < text.units) index += PutReference(text, index, written);
    }
    out.Commit(static_cast<std::size_t>(written - room) / 2);
}

void DecodeHtmlReferences(Utf16Text text, WideTextBuffer& out) {
    const markup_simd::MarkupKernelTable& kernels = markup_simd::SelectedKernels();
    std::size_t index = 0;
    while (index < text.units) {
        const std::size_t ampersand = index + kernels.FindUnit(text.bytes + 2 * index, text.units - index, u'&');
        out.AppendUnits(text.bytes + 2 * index, ampersand - index);
        if (ampersand == text.units) break;
        index = ampersand + DecodeReference(text, ampersand, out);
    }
}

}  // namespace texttools
