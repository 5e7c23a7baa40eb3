// The methods of the byte operations and the coders: each turns its arguments into byte spans, sizes its
// working block once, runs one plain coder and builds the result.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "host/growable_block.h"
#include "host/working_memory.h"
#include "texttools/bytes/byte_ops.h"
#include "texttools/bytes/hex_coder.h"
#include "texttools/host_text.h"
#include "texttools/methods.h"
#include "texttools/bytes/quoted_printable.h"
#include "texttools/sizes.h"
#include "texttools/bytes/url_coder.h"

namespace texttools::methods {
namespace {

// A bit-wise result's block has this many bytes beyond the text.
constexpr std::size_t kBitwiseSpareBytes = 5;

// Runs `write` on a fresh block of `blockSize` bytes and builds the result from the bytes it reports
// written; nil when the size is out of range or the block cannot be had. The block is not zero-filled:
// `write` writes every byte it reports, and no other byte is read.
template <typename Write>
HostString* BuildFromBlock(std::optional<std::size_t> blockSize, std::uint32_t encoding, Write write) {
    if (!blockSize) return nullptr;
    host::WorkingBlock block(*blockSize, *blockSize);
    if (!block) return nullptr;
    const std::size_t written = write(block.data());
    return BuildResultString(block.data(), written, encoding);
}

HostString* Combine(BitOperation operation, HostString* a, HostString* b) {
    if (a == nullptr || b == nullptr) return nullptr;
    const ByteText text = ReadText(a);
    if (text.size == 0) return nullptr;
    return BuildFromBlock(BlockSize(text.size, kBitwiseSpareBytes), hostabi::TextEncodingNone, [&](unsigned char* out) {
        CombineWithKey(operation, text, ReadText(b), out);
        return text.size;
    });
}

// Runs `code` on a growable block of the text's length and 1024 bytes more, which the coder may grow, and
// builds an ASCII result from the bytes it reports written; nil for an empty text or a block that cannot be
// had or grown. A text whose encoding cannot outgrow what a block holds inside itself starts with that
// instead: it never grows, and the call takes nothing from the heap.
template <typename Code>
HostString* BuildFromGrowableBlock(ByteText text, Code code) {
    if (text.size == 0) return nullptr;
    const bool fitsInside =
        text.size <= (host::WorkingBlock::kInlineBytes - kMostBytesAtTheEnd) / kMostBytesPerInputByte;
    const std::optional<std::size_t> start = fitsInside ? text.size * kMostBytesPerInputByte + kMostBytesAtTheEnd
                                                        : BlockSize(text.size, kQuotedPrintableHeadroom);
    if (!start) return nullptr;
    host::GrowableBlock block(*start, kQuotedPrintableGrowth);
    if (!block) return nullptr;
    const std::optional<std::size_t> written = code(text, block);
    if (!written) return nullptr;
    return BuildResultString(block.data(), *written, hostabi::TextEncodingASCII);
}

UrlEscapeOption UrlOption(std::int32_t options) {
    return (options & 1) != 0 ? UrlEscapeOption::PlusSpace : UrlEscapeOption::PercentSpace;
}

}  // namespace

HostString* StringAND(HostString* a, HostString* b) { return Combine(BitOperation::And, a, b); }
HostString* StringOR(HostString* a, HostString* b) { return Combine(BitOperation::Or, a, b); }
HostString* StringXOR(HostString* a, HostString* b) { return Combine(BitOperation::Xor, a, b); }

std::int32_t CountOccurances(HostString* s, HostString* find) {
    if (find == nullptr) return 0;
    // A count never exceeds the text's length, an int32.
    return static_cast<std::int32_t>(CountOccurrences(ReadText(s), ReadText(find)));
}

HostString* ReplaceNonPrintableCharacters(HostString* s, std::int32_t replaceValue) {
    const ByteText text = ReadText(s);
    if (text.size == 0) return nullptr;
    return BuildFromBlock(BlockSize(text.size, 0), hostabi::TextEncodingASCII, [&](unsigned char* out) {
        ReplaceNonPrintable(text, static_cast<unsigned char>(replaceValue & 0xFF), out);
        return text.size;
    });
}

HostString* EncodingToHex(HostString* s) {
    const ByteText bytes = ReadText(s);
    if (bytes.size == 0 || !HostStringSize(2 * std::uint64_t{bytes.size})) return nullptr;
    return BuildFromBlock(ScaledSize(bytes.size, 2, 0), hostabi::TextEncodingASCII, [&](unsigned char* out) {
        EncodeHex(bytes, out);
        return 2 * bytes.size;
    });
}

HostString* DecodingFromHex(HostString* s) {
    const ByteText digits = ReadText(s);
    if (digits.size < 2) return nullptr;
    return BuildFromBlock(BlockSize(digits.size / 2, 0), hostabi::TextEncodingNone, [&](unsigned char* out) {
        DecodeHex(digits, out);
        return digits.size / 2;
    });
}

HostString* Hexstring(HostString* input, std::int32_t hexLength, std::int32_t lineLength, HostString* lineStart,
                      HostString* lineEnd, HostString* spacer, HostString* filler) {
    if (hexLength <= 0 || lineLength <= 0 || input == nullptr) return nullptr;
    static constexpr unsigned char kDefaultFiller[] = "0";
    HexLayout layout{hexLength, lineLength, ReadText(lineStart), ReadText(lineEnd), ReadText(spacer), ReadText(filler)};
    if (layout.filler.size == 0) layout.filler = {kDefaultFiller, 1};
    const ByteText bytes = ReadText(input);
    const std::optional<std::size_t> size = HexLayoutSize(bytes.size, layout);
    if (!size || *size == 0) return nullptr;
    return BuildFromBlock(BlockSize(*size, 1), hostabi::TextEncodingASCII, [&](unsigned char* out) {
        WriteHexLayout(bytes, layout, out);
        // The text ends at its first zero byte, which only the layout strings can hold.
        return static_cast<std::size_t>(std::find(out, out + *size, 0) - out);
    });
}

HostString* EncodingToURLWithOptions(HostString* s, std::int32_t options) {
    const ByteText text = ReadText(s);
    if (text.size == 0) return nullptr;
    return BuildFromBlock(ScaledSize(text.size, 3, kUrlEscapeSpareBytes), hostabi::TextEncodingASCII,
                          [&](unsigned char* out) { return EncodeUrl(text, UrlOption(options), out); });
}
HostString* EncodingToURL(HostString* s) { return EncodingToURLWithOptions(s, 0); }

HostString* DecodingFromURLWithOptions(HostString* s, std::int32_t options) {
    const ByteText text = ReadText(s);
    if (text.size == 0) return nullptr;
    return BuildFromBlock(BlockSize(text.size, 0), hostabi::TextEncodingNone,
                          [&](unsigned char* out) { return DecodeUrl(text, UrlOption(options), out); });
}
HostString* DecodingFromURL(HostString* s) { return DecodingFromURLWithOptions(s, 0); }

HostString* EncodingToQuotedPrintableWithLineLength(HostString* s, std::int32_t lineLength) {
    // The line length is stored before the text is looked at: a nil text still sets it.
    const std::int32_t length = UpdateQuotedPrintableLineLength(lineLength);
    return BuildFromGrowableBlock(ReadText(s), [length](ByteText text, host::GrowableBlock& block) {
        return EncodeQuotedPrintable(text, length, block);
    });
}
HostString* EncodingToQuotedPrintable(HostString* s) {
    return EncodingToQuotedPrintableWithLineLength(s, kDefaultQuotedPrintableLineLength);
}

HostString* DecodingFromQuotedPrintable(HostString* s) {
    // Decoding never lengthens a text, so a fixed block of its length holds the output.
    const ByteText text = ReadText(s);
    if (text.size == 0) return nullptr;
    return BuildFromBlock(BlockSize(text.size, 0), hostabi::TextEncodingASCII,
                          [&](unsigned char* out) { return DecodeQuotedPrintable(text, out); });
}

}  // namespace texttools::methods
