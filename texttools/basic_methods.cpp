// Comparison, ASCII tests, clearing, concatenation and the whole-string conversions.
#include <cstring>
#include <optional>
#include <span>

#include "host/services.h"
#include "host/working_memory.h"
#include "texttools/bytes/basic_ops.h"
#include "texttools/host_text.h"
#include "texttools/methods.h"
#include "texttools/sizes.h"

namespace texttools::methods {
namespace {

// The working block of a concatenation has this many bytes beyond the text.
constexpr std::size_t kConcatSpareBytes = 10;

HostString* ConcatenateTexts(std::span<const ByteText> parts, std::span<const std::size_t> lengths) {
    // Six int32 lengths can pass what a 32-bit size_t counts; a total beyond a host string is refused.
    const std::optional<std::size_t> total = ConcatenatedLength(lengths);
    if (!total || *total == 0) return nullptr;
    const std::optional<std::size_t> blockSize = BlockSize(*total, kConcatSpareBytes);
    if (!blockSize) return nullptr;
    // Every byte of the text is copied in and none past it is read: no zero fill.
    host::WorkingBlock block(*blockSize, *blockSize);
    if (!block) return nullptr;
    unsigned char* out = block.data();
    for (const ByteText& part : parts) {
        if (part.size != 0) std::memcpy(out, part.data, part.size);
        out += part.size;
    }
    return BuildResultString(block.data(), *total, hostabi::TextEncodingNone);
}

template <typename... Strings>
HostString* Concatenate(Strings*... strings) {
    const ByteText parts[] = {ReadText(strings)...};
    std::size_t lengths[sizeof...(Strings)];
    for (std::size_t i = 0; i < sizeof...(Strings); ++i) lengths[i] = parts[i].size;
    return ConcatenateTexts(parts, lengths);
}

}  // namespace

std::int32_t StrCompBytes(HostString* a, HostString* b) { return CompareBytes(ReadText(a), ReadText(b)); }

std::int32_t StrCompCharacters(HostString* a, HostString* b) {
    const std::optional<std::uint32_t> encodingA = host::REALGetStringEncoding(a);
    const std::optional<std::uint32_t> encodingB = host::REALGetStringEncoding(b);
    // Without the codes neither way of comparing is known to be the right one: the failure result.
    if (!encodingA || !encodingB) return 0;
    if (*encodingA == *encodingB) {
        return CompareBytes(ReadText(a), ReadText(b));
    }
    // UTF-8 byte order is code-point order. A conversion the host cannot make reads as the empty text.
    const ConvertedString utf8A(a, hostabi::TextEncodingUTF8);
    const ConvertedString utf8B(b, hostabi::TextEncodingUTF8);
    return CompareBytes(utf8A.text(), utf8B.text());
}

void ClearStringContent(HostString* s) {
    const ByteText text = ReadText(s);
    // The one write into an argument: its text bytes, never its terminator or the host's other storage.
    if (text.size != 0) std::memset(const_cast<unsigned char*>(text.data), 0, text.size);
}

HostString* UnicodeString(HostString* s) { return host::REALConvertString(s, hostabi::TextEncodingUTF16); }

HostString* NativeString(HostString* s) { return host::REALConvertString(s, hostabi::TextEncodingUTF8); }

std::int32_t IsASCIIString(HostString* s) { return IsAsciiText(ReadText(s), 0); }

std::int32_t IsASCIIStringWithMode(HostString* s, std::int32_t mode) { return IsAsciiText(ReadText(s), mode); }

HostString* ConcatBinaryStrings6(HostString* a, HostString* b, HostString* c, HostString* d, HostString* e,
                                 HostString* f) {
    return Concatenate(a, b, c, d, e, f);
}
HostString* ConcatBinaryStrings5(HostString* a, HostString* b, HostString* c, HostString* d, HostString* e) {
    return Concatenate(a, b, c, d, e);
}
HostString* ConcatBinaryStrings4(HostString* a, HostString* b, HostString* c, HostString* d) {
    return Concatenate(a, b, c, d);
}
HostString* ConcatBinaryStrings3(HostString* a, HostString* b, HostString* c) { return Concatenate(a, b, c); }
HostString* ConcatBinaryStrings2(HostString* a, HostString* b) { return Concatenate(a, b); }

}  // namespace texttools::methods
