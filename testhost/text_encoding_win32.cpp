// The platform half of the encoding engine on Windows: the Win32 code-page functions, with UTF-16 as
// their wide form. Where Windows is more lenient than the engine's rules (it decodes WindowsLatin1's
// undefined bytes to C1 controls, may fold bytes above 0x7F into ASCII and approximates characters a code
// page lacks), the results are checked here so that both platforms answer alike.
#include <windows.h>

#include <string>

#include "host/abi.h"
#include "testhost/text_encoding.h"

namespace testhost::detail {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

UINT CodePage(std::uint32_t encoding) {
    switch (encoding) {
        case hostabi::TextEncodingUTF8: return CP_UTF8;
        case hostabi::TextEncodingASCII: return 20127;
        case hostabi::TextEncodingMacRoman: return 10000;
        case hostabi::TextEncodingWindowsLatin1: return 1252;
        default: return 0;
    }
}

bool IsC1Control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// Appends the scalar values of well-formed UTF-16 (as MultiByteToWideChar produces it).
void AppendScalars(const wchar_t* units, int count, std::u32string& out) {
    for (int i = 0; i < count; ++i) {
        const char32_t unit = static_cast<char16_t>(units[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
            const char32_t next = static_cast<char16_t>(units[i + 1]);
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
}

// Strict UTF-8 decoding of `bytes` into `units`; false when any sequence is malformed.
bool DecodeUtf8Strictly(const char* bytes, int count, std::wstring& units) {
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, count, nullptr, 0);
    if (needed <= 0) return false;
    units.resize(static_cast<std::size_t>(needed));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, count, units.data(), needed) == needed;
}

void DecodeUtf8(std::string_view bytes, std::u32string& out) {
    std::wstring units;
    if (DecodeUtf8Strictly(bytes.data(), static_cast<int>(bytes.size()), units)) {
        AppendScalars(units.data(), static_cast<int>(units.size()), out);
        return;
    }
    // Malformed somewhere: character by character. At each position the shortest prefix that decodes
    // strictly is the character there; a byte that starts none becomes U+FFFD.
    std::size_t position = 0;
    while (position < bytes.size()) {
        bool decoded = false;
        for (std::size_t length = 1; length <= 4 && position + length <= bytes.size(); ++length) {
            if (DecodeUtf8Strictly(bytes.data() + position, static_cast<int>(length), units)) {
                AppendScalars(units.data(), static_cast<int>(units.size()), out);
                position += length;
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            out.push_back(kReplacementCharacter);
            ++position;
        }
    }
}

void DecodeSingleByte(std::uint32_t encoding, std::string_view bytes, std::u32string& out) {
    std::wstring units(bytes.size(), L'\0');
    const int produced = MultiByteToWideChar(CodePage(encoding), 0, bytes.data(), static_cast<int>(bytes.size()),
                                             units.data(), static_cast<int>(units.size()));
    if (produced != static_cast<int>(bytes.size())) {
        out.append(bytes.size(), kReplacementCharacter);
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char32_t c = static_cast<char16_t>(units[i]);
        const bool malformed = (encoding == hostabi::TextEncodingASCII && byte > 0x7F) ||
                               (encoding == hostabi::TextEncodingWindowsLatin1 && IsC1Control(c));
        out.push_back(malformed ? kReplacementCharacter : c);
    }
}

void EncodeUtf8(std::u32string_view text, std::string& out) {
    std::wstring units;
    units.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x10000) {
            units.push_back(static_cast<wchar_t>(c));
        } else {
            units.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    const int count = static_cast<int>(units.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, units.data(), count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(needed));
    WideCharToMultiByte(CP_UTF8, 0, units.data(), count, out.data() + start, needed, nullptr, nullptr);
}

// A character belongs to a single-byte code page when it encodes to one byte that decodes back to it:
// that rules out Windows' approximations whatever flags the platform honours.
void EncodeSingleByte(std::uint32_t encoding, std::u32string_view text, std::string& out) {
    const UINT codePage = CodePage(encoding);
    std::wstring units;
    units.reserve(text.size());
    for (char32_t c : text) {
        const bool outside = c > 0xFFFF || (encoding == hostabi::TextEncodingASCII && c > 0x7F) ||
                             (encoding == hostabi::TextEncodingWindowsLatin1 && IsC1Control(c));
        units.push_back(outside ? L'?' : static_cast<wchar_t>(c));
    }
    const int count = static_cast<int>(units.size());
    std::string bytes(units.size(), '?');
    BOOL usedDefault = FALSE;
    const int produced = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units.data(), count, bytes.data(), count,
                                             "?", &usedDefault);
    if (produced != count) {
        out.append(units.size(), '?');
        return;
    }
    std::wstring back(units.size(), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), count, back.data(), count);
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (back[i] != units[i]) bytes[i] = '?';
    }
    out += bytes;
}

}  // namespace

void DecodeWithPlatform(std::uint32_t encoding, std::string_view bytes, std::u32string& out) {
    if (bytes.empty()) return;
    if (encoding == hostabi::TextEncodingUTF8) {
        DecodeUtf8(bytes, out);
    } else {
        DecodeSingleByte(encoding, bytes, out);
    }
}

void EncodeWithPlatform(std::uint32_t encoding, std::u32string_view text, std::string& out) {
    if (text.empty()) return;
    if (encoding == hostabi::TextEncodingUTF8) {
        EncodeUtf8(text, out);
    } else {
        EncodeSingleByte(encoding, text, out);
    }
}

}  // namespace testhost::detail
