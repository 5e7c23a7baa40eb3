#include "texttools/bytes/hex_coder.h"

#include <algorithm>
#include <cstring>

#include "texttools/bytes/byte_kernels.h"
#include "texttools/bytes/byte_tables.h"
#include "texttools/sizes.h"

namespace texttools {

void EncodeHex(ByteText bytes, unsigned char* out) { QZR_KERNEL(EncodeHex)(bytes.data, bytes.size, out); }

void DecodeHex(ByteText digits, unsigned char* out) { QZR_KERNEL(DecodeHex)(digits.data, digits.size / 2, out); }

namespace {

// Digits of a group per line and the bytes of one whole line, both bounded by what a host string holds.
struct LineShape {
    std::uint64_t digits;
    std::uint64_t bytes;
};

std::optional<LineShape> ShapeOfLine(const HexLayout& layout) {
    if (layout.groupLength < 1 || layout.lineLength < 1) return std::nullopt;
    const auto groups = static_cast<std::uint64_t>(layout.lineLength);
    const auto group = static_cast<std::uint64_t>(layout.groupLength);
    // Each factor is at most INT32_MAX once checked, so every product below stays under 2^62.
    if (groups > kLargestHostString || group > kLargestHostString) return std::nullopt;
    const std::uint64_t digits = group * groups;
    const std::uint64_t bytes =
        layout.lineStart.size + digits + (groups - 1) * layout.spacer.size + layout.lineEnd.size;
    if (digits > kLargestHostString || bytes > kLargestHostString) return std::nullopt;
    return LineShape{digits, bytes};
}

// Writes `count` digits of the padded digit stream, starting at stream position `from`: first the hex
// digits of `input` (two per byte), then `filler` repeated from its first byte.
unsigned char* WriteDigits(ByteText input, ByteText filler, std::uint64_t from, std::uint64_t count,
                           unsigned char* out) {
    const std::uint64_t hexDigits = 2 * static_cast<std::uint64_t>(input.size);
    if (from < hexDigits && count != 0) {
        if (from % 2 == 1) {  // the low digit of a byte whose high digit ended the previous group
            *out++ = static_cast<unsigned char>(kHexDigits[input.data[from / 2] & 0xF]);
            ++from;
            --count;
        }
        const std::uint64_t wholeBytes = std::min(count, hexDigits - from) / 2;
        EncodeHex({input.data + from / 2, static_cast<std::size_t>(wholeBytes)}, out);
        out += 2 * wholeBytes;
        from += 2 * wholeBytes;
        count -= 2 * wholeBytes;
        if (count != 0 && from < hexDigits) {  // a high digit alone at the end of the group
            *out++ = static_cast<unsigned char>(kHexDigits[input.data[from / 2] >> 4]);
            ++from;
            --count;
        }
    }
    std::uint64_t fillerAt = (from - hexDigits) % filler.size;
    while (count != 0) {
        const std::uint64_t run = std::min<std::uint64_t>(count, filler.size - fillerAt);
        std::memcpy(out, filler.data + fillerAt, static_cast<std::size_t>(run));
        out += run;
        count -= run;
        fillerAt = 0;
    }
    return out;
}

unsigned char* Append(ByteText text, unsigned char* out) {
    if (text.size != 0) std::memcpy(out, text.data, text.size);
    return out + text.size;
}

}  // namespace

std::optional<std::size_t> HexLayoutSize(std::uint64_t inputBytes, const HexLayout& layout) {
    const std::optional<LineShape> line = ShapeOfLine(layout);
    if (!line || inputBytes > kLargestHostString) return std::nullopt;
    const std::uint64_t lines = (2 * inputBytes + line->digits - 1) / line->digits;
    // lines < 2^32 and a line is at most INT32_MAX bytes: the product cannot wrap.
    return HostStringSize(lines * line->bytes);
}

void WriteHexLayout(ByteText input, const HexLayout& layout, unsigned char* out) {
    const std::optional<LineShape> line = ShapeOfLine(layout);
    if (!line) return;
    const std::uint64_t hexDigits = 2 * static_cast<std::uint64_t>(input.size);
    const auto group = static_cast<std::uint64_t>(layout.groupLength);
    std::uint64_t position = 0;
    while (position < hexDigits) {
        out = Append(layout.lineStart, out);
        for (std::int64_t g = 0; g < layout.lineLength; ++g) {
            if (g != 0) out = Append(layout.spacer, out);
            out = WriteDigits(input, layout.filler, position, group, out);
            position += group;
        }
        out = Append(layout.lineEnd, out);
    }
}

}  // namespace texttools
