/*
 * Converts text between encodings by way of a string of Unicode scalar values. ConvertText rejects
 * unknown codes, returns the bytes untouched where no conversion applies, and otherwise runs one
 * decoder and one encoder. UTF-16 and UTF-32 are handled here by shifting bytes, while the other
 * encodings go to the platform functions in `detail`. The name lookups scan the same table that
 * decides which codes are known.
 */
#include "testhost/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "host/abi.h"

namespace testhost {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The surrogate range is excluded because those values are halves of UTF-16 pairs, not characters.
bool IsScalarValue(std::uint32_t value) { return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

void DecodeUtf16(std::string_view bytes, std::u32string& out) {
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) {
        // Low byte first: 3D D8 gives 0xD83D. The unsigned casts keep bytes above 0x7F from
        // sign-extending into the high half.
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char16_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A lone surrogate costs one replacement, and the unit after it is still decoded by
        // itself.
        out.push_back(unit >= 0xD800 && unit <= 0xDFFF ? kReplacementCharacter : unit);
    }
    if (bytes.size() % 2 != 0) out.push_back(kReplacementCharacter);
}

void DecodeUtf32(std::string_view bytes, std::u32string& out) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t value = 0;
        for (int b = 3; b >= 0; --b) value = value << 8 | static_cast<unsigned char>(bytes[i + b]);
        out.push_back(IsScalarValue(value) ? value : kReplacementCharacter);
    }
    if (bytes.size() % 4 != 0) out.push_back(kReplacementCharacter);
}

void EncodeUtf16(std::u32string_view text, std::string& out) {
    auto put = [&](std::uint32_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    };
    for (char32_t c : text) {
        if (c < 0x10000) {
            put(c);
        } else {
            // Reverses the pairing in DecodeUtf16: 0x1F600 less 0x10000 is 0xF600, which splits
            // into 0x3D and 0x200, giving D83D DE00.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

void EncodeUtf32(std::u32string_view text, std::string& out) {
    for (char32_t c : text) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((c >> (8 * b)) & 0xFF));
    }
}

}  // namespace

const char* EncodingName(std::uint32_t encoding) {
    for (const NamedEncoding& e : kEncodings) {
        if (e.code == encoding) return e.name;
    }
    return "unknown";
}

std::optional<std::uint32_t> EncodingFromName(std::string_view name) {
    auto equalIgnoringCase = [](std::string_view a, std::string_view b) {
        // The four-iterator form makes names of different lengths unequal instead of reading past
        // the shorter one.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (const NamedEncoding& e : kEncodings) {
        if (equalIgnoringCase(name, e.name)) return e.code;
    }
    return std::nullopt;
}

std::optional<std::string> ConvertText(std::string_view bytes, std::uint32_t from, std::uint32_t to) {
    if (!IsKnownEncoding(from) || !IsKnownEncoding(to)) return std::nullopt;
    // Malformed input also passes through unchanged here, since nothing is decoded. The check for
    // unknown codes comes first, so two equal unknown codes still give no result.
    if (from == to || from == hostabi::TextEncodingNone || to == hostabi::TextEncodingNone) return std::string(bytes);

    std::u32string text;
    // No decoder yields more than one scalar value per input byte, so this is enough room.
    text.reserve(bytes.size());
    if (from == hostabi::TextEncodingUTF16) {
        DecodeUtf16(bytes, text);
    } else if (from == hostabi::TextEncodingUTF32) {
        DecodeUtf32(bytes, text);
    } else {
        detail::DecodeWithPlatform(from, bytes, text);
    }

    std::string converted;
    if (to == hostabi::TextEncodingUTF16) {
        EncodeUtf16(text, converted);
    } else if (to == hostabi::TextEncodingUTF32) {
        EncodeUtf32(text, converted);
    } else {
        detail::EncodeWithPlatform(to, text, converted);
    }
    return converted;
}

}  // namespace testhost
