// The code-page and byte-order-marker methods, over the coders of code_pages.h and unicode_markers.h.
#include <cstdint>

#include "texttools/codepages/code_pages.h"
#include "texttools/host_text.h"
#include "texttools/methods.h"
#include "texttools/markup/text_buffers.h"
#include "texttools/codepages/unicode_markers.h"

namespace texttools::methods {
namespace {

// The growth margin of the code-page blocks; the coders size them for their whole output, so they
// never grow.
constexpr std::size_t kCodePageGrowthBytes = 1025;

HostString* EncodeToPage(HostString* s, CodePage page) {
    if (s == nullptr) return nullptr;
    const ConvertedString utf16(s, hostabi::TextEncodingUTF16);
    const ByteText text = utf16.text();
    const Utf16Text units = {text.data, text.size / 2};
    if (units.units == 0) return nullptr;
    // At most one byte per unit.
    host::GrowableBlock block(text.size, {kCodePageGrowthBytes});
    if (!block) return nullptr;
    const std::size_t written = EncodeToCodePage(page, units, block.data());
    return BuildResultString(block.data(), written, hostabi::TextEncodingNone);
}

HostString* DecodeFromPage(HostString* s, CodePage page) {
    // The bytes as they are: the argument's encoding is not consulted.
    const ByteText text = ReadText(s);
    // Two bytes per byte, which a host string must be able to hold.
    if (text.size == 0 || text.size > INT32_MAX / 2) return nullptr;
    host::GrowableBlock block(2 * text.size, {kCodePageGrowthBytes});
    if (!block) return nullptr;
    DecodeFromCodePage(page, text, block.data());
    return BuildResultString(block.data(), 2 * text.size, hostabi::TextEncodingUTF16);
}

}  // namespace

HostString* EncodingToISO8859(HostString* s) { return EncodeToPage(s, CodePage::Iso8859); }
HostString* EncodingToCP1252(HostString* s) { return EncodeToPage(s, CodePage::Cp1252); }
HostString* DecodingFromISO8859(HostString* s) { return DecodeFromPage(s, CodePage::Iso8859); }
HostString* DecodingFromCP1252(HostString* s) { return DecodeFromPage(s, CodePage::Cp1252); }

std::int32_t DetectUnicodeMarkers(HostString* s) { return DetectUnicodeMarker(ReadText(s)); }

HostString* GetUnicodeMarkers(std::int32_t kind) {
    const UnicodeMarker* marker = MarkerOfKind(kind);
    return marker != nullptr ? BuildResultString(marker->bytes, marker->size, marker->encoding) : nullptr;
}

}  // namespace texttools::methods
