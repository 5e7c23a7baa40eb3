// The HTML methods: character references, tag removal and readiness, over the coders of
// html_entities.h and tag_removal.h.
#include <cstring>
#include <optional>

#include "host/services.h"
#include "texttools/markup/html_entities.h"
#include "texttools/host_text.h"
#include "texttools/methods.h"
#include "texttools/markup/tag_removal.h"

namespace texttools::methods {
namespace {

// Room beyond the input that the buffers start with.
constexpr std::size_t kReferenceSpareBytes = 4096;
constexpr std::size_t kTagRemovalSpareBytes = 10;

HostString* Finish(const WideTextBuffer& out) {
    return BuildResultString(out.bytes(), 2 * out.count(), hostabi::TextEncodingUTF16);
}

HostString* Finish(const ByteTextBuffer& out) { return BuildResultString(out.bytes(), out.count(), out.encoding()); }

// Runs an HTML reference coder over `s` converted to UTF-16: `code(units)` answers the result.
template <typename Coder>
HostString* CodeReferences(HostString* s, Coder code) {
    if (s == nullptr) return nullptr;
    const ConvertedString utf16(s, hostabi::TextEncodingUTF16);
    const ByteText text = utf16.text();
    if (text.size < 2) return nullptr;  // no unit: an empty result, which is nil
    return code(Utf16Text{text.data, text.size / 2});
}

// The text up to its first zero byte.
ByteText UpToFirstZero(ByteText text) {
    const void* zero = text.size != 0 ? std::memchr(text.data, 0, text.size) : nullptr;
    return {text.data, zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text.data)
                                       : text.size};
}

HostString* RemoveTags(HostString* textWithTags, std::optional<HostString*> replacement) {
    if (textWithTags == nullptr) return nullptr;
    const ConvertedString utf8(textWithTags, hostabi::TextEncodingUTF8);
    std::optional<ConvertedString> utf8Replacement;
    if (replacement) utf8Replacement.emplace(*replacement, hostabi::TextEncodingUTF8);
    const ByteText text = utf8.text();
    if (text.size == 0) return nullptr;
    ByteTextBuffer out(SaturatingSum(text.size, kTagRemovalSpareBytes), hostabi::TextEncodingUTF8);
    RemoveHtmlTags(text, utf8Replacement ? UpToFirstZero(utf8Replacement->text()) : ByteText{nullptr, 0}, out);
    return Finish(out);
}

}  // namespace

HostString* EncodingToHTML(HostString* s) {
    return CodeReferences(s, [](Utf16Text units) {
        // Started at the size that the output needs at most, so that a long text's output is written
        // once and never regrown (copied, zeroed and paged in again).
        const HtmlEncoding encoding(units);
        if (!encoding.unitsBound()) return static_cast<HostString*>(nullptr);
        WideTextBuffer out(encoding.capacity());
        EncodeHtmlReferences(encoding, out);
        return Finish(out);
    });
}

HostString* DecodingFromHTML(HostString* s) {
    return CodeReferences(s, [](Utf16Text units) {
        WideTextBuffer out(SaturatingSum(2 * units.units, kReferenceSpareBytes));
        DecodeHtmlReferences(units, out);
        return Finish(out);
    });
}

HostString* RemoveHTMLTags(HostString* textWithTags) { return RemoveTags(textWithTags, std::nullopt); }

HostString* RemoveHTMLTagsWith(HostString* textWithTags, HostString* replacement) {
    return RemoveTags(textWithTags, replacement);
}

std::int32_t StringIsHTMLready(HostString* s) {
    if (s == nullptr) return 1;
    // Without the code the bytes cannot be judged (0 is MacRoman, which would pass them): the failure result.
    const std::optional<std::uint32_t> encoding = host::REALGetStringEncoding(s);
    if (!encoding) return 0;
    switch (*encoding) {
        case hostabi::TextEncodingMacRoman:
        case hostabi::TextEncodingWindowsLatin1:
        case hostabi::TextEncodingASCII:
        case hostabi::TextEncodingUTF8: return IsHtmlReady(ReadText(s)) ? 1 : 0;
        default: return 0;
    }
}

}  // namespace texttools::methods
