// The character tables of the byte coders, as compile-time data: the hex alphabet and digit values, the
// printable range, URL escapes and the quoted-printable byte classes.
#pragma once

#include <array>
#include <cstdint>

namespace texttools {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of each byte as a hex digit, either case; every byte that is not a digit reads as 0.
inline constexpr std::array<std::uint8_t, 256> kHexValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}();

inline constexpr bool IsHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Printable for ReplaceNonPrintableCharactersQZR: 0x20 to 0x7F, DEL included.
inline constexpr bool IsPrintableByte(unsigned char c) { return c >= 0x20 && c <= 0x7F; }

// --- URL escapes ---------------------------------------------------------------------------------------------
// Option bit 0 chooses how space and plus are written: clear, space is %20 and plus is kept; set, space is
// + and plus is %2B.
enum class UrlEscapeOption : std::uint8_t { PercentSpace = 0, PlusSpace = 1 };

// The text one byte becomes: `length` (1 or 3) characters of `text`. Four bytes, so that the encoder can
// store an entry whole and advance by its length.
struct UrlEscape {
    char text[3];
    std::uint8_t length;
};

namespace detail {
constexpr bool UrlKeepsAlways(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '!' || c == '*' ||
           c == '-' || c == '.' || c == '@' || c == '_';
}
constexpr UrlEscape UrlEscapeOf(int c, UrlEscapeOption option) {
    if (UrlKeepsAlways(c) || (c == '+' && option == UrlEscapeOption::PercentSpace)) {
        return {{static_cast<char>(c), 0, 0}, 1};
    }
    if (c == ' ' && option == UrlEscapeOption::PlusSpace) return {{'+', 0, 0}, 1};
    return {{'%', kHexDigits[c >> 4], kHexDigits[c & 0xF]}, 3};
}
constexpr std::array<UrlEscape, 128> UrlEscapesFor(UrlEscapeOption option) {
    std::array<UrlEscape, 128> escapes{};
    for (int c = 0; c < 128; ++c) escapes[c] = UrlEscapeOf(c, option);
    return escapes;
}
}  // namespace detail

// The escape of every byte 0x00 to 0x7F, indexed by option then byte: letters, digits and ! * - . @ _ stay
// as they are, and so does + under PercentSpace; space is %20 or +; everything else is % and two upper-case
// hex digits. Bytes 0x80 and above are not in the table: they are always % and their two digits.
inline constexpr std::array<std::array<UrlEscape, 128>, 2> UrlEscapeTable = {
    detail::UrlEscapesFor(UrlEscapeOption::PercentSpace), detail::UrlEscapesFor(UrlEscapeOption::PlusSpace)};

// Whether URL escaping writes the byte as itself under `option`.
inline constexpr bool UrlKeepsByte(unsigned char c, UrlEscapeOption option) {
    if (c >= 0x80) return false;
    const UrlEscape& escape = UrlEscapeTable[static_cast<int>(option)][c];
    return escape.length == 1 && escape.text[0] == static_cast<char>(c);
}

// --- Quoted-printable ------------------------------------------------------------------------------------------
enum class QuotedPrintableClass : std::uint8_t {
    Literal,     // written as it is
    Whitespace,  // tab and space: held back, then literal, or escaped before a line break
    LineBreak,   // LF and CR: written as CR LF
    Escaped,     // = and two upper-case hex digits
};

inline constexpr std::array<QuotedPrintableClass, 256> kQuotedPrintableClasses = [] {
    std::array<QuotedPrintableClass, 256> classes{};
    for (int c = 0; c < 256; ++c) classes[c] = QuotedPrintableClass::Escaped;  // controls, =, DEL, 8-bit bytes
    for (int c = 33; c <= 126; ++c) classes[c] = QuotedPrintableClass::Literal;
    classes['='] = QuotedPrintableClass::Escaped;
    classes['\t'] = classes[' '] = QuotedPrintableClass::Whitespace;
    classes['\n'] = classes['\r'] = QuotedPrintableClass::LineBreak;
    return classes;
}();

}  // namespace texttools
