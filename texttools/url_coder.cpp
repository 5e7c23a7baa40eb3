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
    return QZR_KERNEL(DecodePercent)(text.data, text.size, option == UrlEscapeOption::PlusSpace, out);
}

}  // namespace texttools
