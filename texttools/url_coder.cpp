#include "texttools/url_coder.h"

#include <cstring>

#include "texttools/byte_kernels.h"

namespace texttools {

std::size_t EncodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out) {
    const auto& escapes = UrlEscapeTable[static_cast<int>(option)];
    auto* keptRun = QZR_KERNEL(UrlKeptRun);
    const bool keepPlus = option == UrlEscapeOption::PercentSpace;
    unsigned char* const start = out;
    std::size_t i = 0;
    while (i < text.size) {
        // Long stretches of bytes that stay as they are are copied whole.
        const std::size_t kept = keptRun(text.data + i, text.size - i, keepPlus);
        std::memcpy(out, text.data + i, kept);
        out += kept;
        i += kept;
        // Then escape bytes one by one until the next kept byte: each stored as one 4-byte entry, of which
        // `length` bytes count. The spare bytes of the block take the rest of the last store.
        for (; i < text.size; ++i) {
            const unsigned char c = text.data[i];
            if (c < 0x80) {
                const UrlEscape& escape = escapes[c];
                if (escape.length == 1 && escape.text[0] == static_cast<char>(c)) break;
                std::memcpy(out, &escape, sizeof escape);
                out += escape.length;
            } else {
                out[0] = '%';
                out[1] = static_cast<unsigned char>(kHexDigits[c >> 4]);
                out[2] = static_cast<unsigned char>(kHexDigits[c & 0xF]);
                out += 3;
            }
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t DecodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out) {
    auto* runWithout = QZR_KERNEL(RunWithout);
    // Without the option + is an ordinary byte: searching for % twice leaves it out.
    const unsigned char plus = option == UrlEscapeOption::PlusSpace ? '+' : '%';
    unsigned char* const start = out;
    const unsigned char* in = text.data;
    const unsigned char* const end = text.data + text.size;
    while (in < end) {
        const std::size_t plainRun = runWithout(in, static_cast<std::size_t>(end - in), '%', plus, '%');
        std::memcpy(out, in, plainRun);
        out += plainRun;
        in += plainRun;
        if (in == end) break;
        if (*in == '+') {
            *out++ = ' ';
            ++in;
            continue;
        }
        // A percent sign: the two characters after it, those past the end reading as 0.
        const unsigned high = end - in > 1 ? kHexValues[in[1]] : 0;
        const unsigned low = end - in > 2 ? kHexValues[in[2]] : 0;
        *out++ = static_cast<unsigned char>(high << 4 | low);
        in += end - in > 3 ? 3 : end - in;
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace texttools
