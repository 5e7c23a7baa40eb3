// The simulated host's text-encoding engine: the conversions behind REALConvertString, shared by the
// tests' Convert helper so that both give the same answers.
//
// Rules, identical on every platform:
// - Converting from or to TextEncodingNone (raw bytes) keeps the bytes as they are.
// - Same source and target: the same bytes.
// - An unknown code on either side: no result.
// - Otherwise the text is decoded into Unicode scalar values and encoded again:
//   * decoding: every byte (UTF-8, ASCII, MacRoman, WindowsLatin1) or code unit (UTF-16LE, UTF-32LE) that is
//     not part of a well-formed character becomes one U+FFFD; a trailing partial unit of UTF-16 or UTF-32
//     becomes one U+FFFD. ASCII bytes above 0x7F and the five bytes that WindowsLatin1 leaves undefined
//     (0x81, 0x8D, 0x8F, 0x90, 0x9D) are malformed.
//   * encoding: a character the target cannot hold (U+FFFD included) becomes one '?'. Nothing is
//     approximated ("best fit"): U+0100 does not become 'A'.
//   No byte-order mark is read or written: UTF-16 and UTF-32 are little-endian by definition here, and a
//   U+FEFF is an ordinary character.
// - MacRoman follows Windows' code page 10000 where glibc's table differs (bytes 0xBD, 0xC6 and 0xF0 are
//   U+2126, U+2206 and U+F8FF).
// Natively the single-byte code pages and UTF-8 go through glibc's iconv, on Windows through
// MultiByteToWideChar/WideCharToMultiByte; UTF-16 and UTF-32 are plain code-unit arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/abi.h"

namespace testhost {

struct NamedEncoding {
    std::uint32_t code;
    const char* name;
};
// The codes the host knows, with the names that EncodingName gives.
inline constexpr std::array<NamedEncoding, 7> kEncodings{{
    {hostabi::TextEncodingNone, "None"},
    {hostabi::TextEncodingASCII, "ASCII"},
    {hostabi::TextEncodingUTF8, "UTF-8"},
    {hostabi::TextEncodingUTF16, "UTF-16"},
    {hostabi::TextEncodingUTF32, "UTF-32"},
    {hostabi::TextEncodingMacRoman, "MacRoman"},
    {hostabi::TextEncodingWindowsLatin1, "WindowsLatin1"},
}};

// True for the codes the host knows: None, ASCII, UTF-8, UTF-16, UTF-32, MacRoman, WindowsLatin1.
constexpr bool IsKnownEncoding(std::uint32_t encoding) {
    for (const NamedEncoding& known : kEncodings) {
        if (known.code == encoding) return true;
    }
    return false;
}

// A short name such as "UTF-8" or "WindowsLatin1"; "unknown" for other codes.
const char* EncodingName(std::uint32_t encoding);

// The code of a name as EncodingName gives it (case-insensitive), or nothing.
std::optional<std::uint32_t> EncodingFromName(std::string_view name);

// `bytes` held in encoding `from`, converted to `to` by the rules above; nothing for an unknown code.
std::optional<std::string> ConvertText(std::string_view bytes, std::uint32_t from, std::uint32_t to);

namespace detail {
// The platform's half of the engine, for UTF-8, ASCII, MacRoman and WindowsLatin1 only: decoding appends
// scalar values to `out`, encoding appends bytes, both by the rules above.
void DecodeWithPlatform(std::uint32_t encoding, std::string_view bytes, std::u32string& out);
void EncodeWithPlatform(std::uint32_t encoding, std::u32string_view text, std::string& out);
}  // namespace detail

}  // namespace testhost
