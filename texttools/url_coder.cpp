#include "texttools/url_coder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "texttools/byte_kernels.h"
#include "texttools/byte_ops.h"

namespace texttools {
namespace {

// The escape of every byte value under each option, derived from UrlEscapeTable: its entries below 0x80,
// and % with the byte's two digits from 0x80 on.
constexpr std::array<std::array<UrlEscape, 256>, 2> kUrlEncoding = [] {
    std::array<std::array<UrlEscape, 256>, 2> table{};
    for (std::size_t option = 0; option < table.size(); ++option) {
        for (int c = 0; c < 256; ++c) {
            table[option][c] = c < 0x80 ? UrlEscapeTable[option][c]
                                        : UrlEscape{{'%', kHexDigits[c >> 4], kHexDigits[c & 0xF]}, 3};
        }
    }
    return table;
}();

}  // namespace

std::size_t EncodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out) {
    const auto& escapes = kUrlEncoding[static_cast<int>(option)];
    auto* keptRun = QZR_KERNEL(UrlKeptRun);
    const bool keepPlus = option == UrlEscapeOption::PercentSpace;
    unsigned char* const start = out;
    std::size_t i = 0;
    while (i < text.size) {
        const std::size_t kept = CopyPlainStretch(
            text.data + i, text.size - i, out, [&](auto* at, std::size_t size) { return keptRun(at, size, keepPlus); });
        out += kept;
        i += kept;
        // Each entry is stored whole, 4 bytes of which `length` count; the spare bytes of the block take
        // the rest of the last store.
        for (const std::size_t stop = std::min(text.size, i + kPlainStretch); i < stop; ++i) {
            const UrlEscape& escape = escapes[text.data[i]];
            std::memcpy(out, &escape, sizeof escape);
            out += escape.length;
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t DecodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out) {
    auto* runWithout = QZR_KERNEL(RunWithout);
    const bool plusIsSpace = option == UrlEscapeOption::PlusSpace;
    // Without the option + is an ordinary byte: searching for % twice leaves it out.
    const unsigned char plus = plusIsSpace ? '+' : '%';
    unsigned char* const start = out;
    const unsigned char* in = text.data;
    const unsigned char* const end = text.data + text.size;
    while (in < end) {
        const std::size_t plain =
            CopyPlainStretch(in, static_cast<std::size_t>(end - in), out,
                             [&](auto* at, std::size_t size) { return runWithout(at, size, '%', plus, '%'); });
        out += plain;
        in += plain;
        for (const unsigned char* const stop = std::min(end, in + kPlainStretch); in < stop;) {
            const unsigned char c = *in;
            if (c == '%') {
                // The two characters after it, those past the end reading as 0.
                const unsigned high = end - in > 1 ? kHexValues[in[1]] : 0;
                const unsigned low = end - in > 2 ? kHexValues[in[2]] : 0;
                *out++ = static_cast<unsigned char>(high << 4 | low);
                in += std::min<std::ptrdiff_t>(3, end - in);
            } else {
                *out++ = c == '+' && plusIsSpace ? ' ' : c;
                ++in;
            }
        }
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace texttools
