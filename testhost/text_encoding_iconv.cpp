// The platform half of the encoding engine, natively: glibc's iconv. iconv stops at every byte or
// character it cannot convert; the loop then applies the engine's rule (U+FFFD for a malformed byte,
// '?' for an unmappable character) and goes on after it.
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "host/abi.h"
#include "testhost/text_encoding.h"

namespace testhost::detail {
namespace {

// glibc's name for each code, all of them built into the C library or its gconv modules.
const char* IconvName(std::uint32_t encoding) {
    switch (encoding) {
        case hostabi::TextEncodingUTF8: return "UTF-8";
        case hostabi::TextEncodingASCII: return "ASCII";
        case hostabi::TextEncodingMacRoman: return "MACINTOSH";
        case hostabi::TextEncodingWindowsLatin1: return "CP1252";
        default: return nullptr;
    }
}

// One iconv conversion descriptor, closed when it goes out of scope.
class Converter {
  public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(descriptor_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of the input as it can; false when it stopped at a sequence it cannot convert
    // (the input pointer is left on it). The callers size the output for the worst case, so running
    // out of room cannot happen; should it, the rest of the input is dropped rather than looping.
    bool Run(const char*& input, std::size_t& inputLeft, char*& output, std::size_t& outputLeft) {
        char* in = const_cast<char*>(input);
        const std::size_t status = iconv(descriptor_, &in, &inputLeft, &output, &outputLeft);
        input = in;
        if (status != static_cast<std::size_t>(-1)) return true;
        if (errno == E2BIG) {
            inputLeft = 0;
            return true;
        }
        return false;
    }

  private:
    iconv_t descriptor_;
};

// glibc's MACINTOSH table and Windows' code page 10000 differ in three bytes only. Windows is where the
// real host runs, so its characters are the answer: decoding swaps glibc's for them, and encoding maps
// them back for iconv while glibc's own three count as characters MacRoman lacks, as on Windows.
struct MacRomanDifference {
    char32_t glibc;
    char32_t windows;
};
constexpr MacRomanDifference kMacRomanDifferences[] = {
    {0x03A9, 0x2126},  // byte 0xBD: GREEK CAPITAL LETTER OMEGA there, OHM SIGN on Windows
    {0x0394, 0x2206},  // byte 0xC6: GREEK CAPITAL LETTER DELTA there, INCREMENT on Windows
    {0xE01E, 0xF8FF},  // byte 0xF0: two private-use characters for the same logo
};

void ToWindowsMacRoman(char32_t* begin, char32_t* end) {
    for (char32_t* c = begin; c != end; ++c) {
        for (const MacRomanDifference& d : kMacRomanDifferences) {
            if (*c == d.glibc) *c = d.windows;
        }
    }
}

std::u32string ToGlibcMacRoman(std::u32string_view text) {
    std::u32string adjusted(text);
    for (char32_t& c : adjusted) {
        for (const MacRomanDifference& d : kMacRomanDifferences) {
            if (c == d.glibc) {
                c = 0xFFFD;  // not in MacRoman, so it becomes '?'
                break;
            }
            if (c == d.windows) {
                c = d.glibc;
                break;
            }
        }
    }
    return adjusted;
}

}  // namespace

void DecodeWithPlatform(std::uint32_t encoding, std::string_view bytes, std::u32string& out) {
    Converter converter("UTF-32LE", IconvName(encoding));
    if (!converter.valid()) {
        out.append(bytes.size(), 0xFFFD);
        return;
    }
    // Each input byte gives at most one scalar value.
    std::string buffer(4 * bytes.size(), '\0');
    const char* input = bytes.data();
    std::size_t inputLeft = bytes.size();
    char* output = buffer.data();
    std::size_t outputLeft = buffer.size();
    while (inputLeft > 0) {
        if (converter.Run(input, inputLeft, output, outputLeft)) continue;
        // A malformed or truncated sequence: its first byte becomes U+FFFD and decoding resumes after it.
        const char32_t replacement = 0xFFFD;
        std::memcpy(output, &replacement, 4);
        output += 4;
        outputLeft -= 4;
        ++input;
        --inputLeft;
    }
    const std::size_t produced = (buffer.size() - outputLeft) / 4;
    const std::size_t start = out.size();
    out.resize(start + produced);
    std::memcpy(out.data() + start, buffer.data(), produced * 4);
    if (encoding == hostabi::TextEncodingMacRoman) ToWindowsMacRoman(out.data() + start, out.data() + out.size());
}

void EncodeWithPlatform(std::uint32_t encoding, std::u32string_view text, std::string& out) {
    std::u32string adjusted;
    if (encoding == hostabi::TextEncodingMacRoman) {
        adjusted = ToGlibcMacRoman(text);
        text = adjusted;
    }
    Converter converter(IconvName(encoding), "UTF-32LE");
    if (!converter.valid()) {
        out.append(text.size(), '?');
        return;
    }
    // A scalar value takes at most four bytes in every target served here.
    std::string buffer(4 * text.size(), '\0');
    const char* input = reinterpret_cast<const char*>(text.data());
    std::size_t inputLeft = text.size() * 4;
    char* output = buffer.data();
    std::size_t outputLeft = buffer.size();
    while (inputLeft > 0) {
        if (converter.Run(input, inputLeft, output, outputLeft)) continue;
        *output++ = '?';
        --outputLeft;
        input += 4;
        inputLeft -= 4;
    }
    out.append(buffer.data(), buffer.size() - outputLeft);
}

}  // namespace testhost::detail
