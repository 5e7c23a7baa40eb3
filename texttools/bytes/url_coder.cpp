#include "texttools/bytes/url_coder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "texttools/bytes/byte_kernels.h"

namespace texttools {
namespace {

// The escape of every byte value under each option, derived from UrlEscapeTable: its entries below 0x80,
// and % with the byte's two digits from 0x80 on.
constexpr std::array<std::array<UrlEscape, 256>, 2> kUrlEncoding = [] {
    std::array<std::array<UrlEscape, 256>, 2> table{};
    for (std::size_t option = 0; option < table.size(); ++option) {
        for (int c = 0; c < 256; ++c) {
            table[option][c] =
                c < 0x80 ? UrlEscapeTable[option][c] : UrlEscape{{'%', kHexDigits[c >> 4], kHexDigits[c & 0xF]}, 3};
        }
    }
    return table;
}();

// After a run of kept bytes, this many are escaped one at a time before the kernel looks again.
constexpr std::size_t kBytesFromTheTable = 16;

}  // namespace

std::size_t EncodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out) {
    const auto& escapes = kUrlEncoding[static_cast<int>(option)];
    auto* copyKept = QZR_KERNEL(CopyUrlKeptRun);
    const bool keepPlus = option == UrlEscapeOption::PercentSpace;
    unsigned char* const start = out;
    std::size_t i = 0;
    while (i < text.size) {
        // The bytes that stay as they are, copied by the kernel (the block holds 3 bytes for each one read,
        // so the rest of the text fits after what is written) ...
        const std::size_t kept = copyKept(text.data + i, text.size - i, keepPlus, out);
        out += kept;
        i += kept;
        // ... then a few bytes from the table, where escapes and short runs of kept bytes mix. Each entry is
        // stored whole, 4 bytes of which `length` count; the spare bytes of the block take the rest of the
        // last store.
        for (const std::size_t stop = std::min(text.size, i + kBytesFromTheTable); i < stop; ++i) {
            const UrlEscape& escape = escapes[text.data[i]];
            std::memcpy(out, &escape, sizeof escape);
            out += escape.length;
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t DecodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out) {
    return QZR_KERNEL(DecodePercent)(text.data, text.size, option == UrlEscapeOption::PlusSpace, out);
}

}  // namespace texttools
