// Methods whose coders are not built yet. Until they are, each answers as a method that cannot do its
// work: nil, 0 or false.
#include "texttools/methods.h"

namespace texttools::methods {

std::int32_t CountOccurances(HostString*, HostString*) { return 0; }
std::int32_t DetectUnicodeMarkers(HostString*) { return 0; }
HostString* GetUnicodeMarkers(std::int32_t) { return nullptr; }
std::int32_t StringIsHTMLready(HostString*) { return 0; }
HostString* StringAND(HostString*, HostString*) { return nullptr; }
HostString* StringOR(HostString*, HostString*) { return nullptr; }
HostString* StringXOR(HostString*, HostString*) { return nullptr; }
HostString* EncodingToHTML(HostString*) { return nullptr; }
HostString* DecodingFromHTML(HostString*) { return nullptr; }
HostString* EncodingToURL(HostString*) { return nullptr; }
HostString* EncodingToURLWithOptions(HostString*, std::int32_t) { return nullptr; }
HostString* DecodingFromURL(HostString*) { return nullptr; }
HostString* DecodingFromURLWithOptions(HostString*, std::int32_t) { return nullptr; }
HostString* EncodingToQuotedPrintable(HostString*) { return nullptr; }
HostString* EncodingToQuotedPrintableWithLineLength(HostString*, std::int32_t) { return nullptr; }
HostString* DecodingFromQuotedPrintable(HostString*) { return nullptr; }
HostString* Hexstring(HostString*, std::int32_t, std::int32_t, HostString*, HostString*, HostString*, HostString*) {
    return nullptr;
}
HostString* EncodingToISO8859(HostString*) { return nullptr; }
HostString* DecodingFromISO8859(HostString*) { return nullptr; }
HostString* EncodingToCP1252(HostString*) { return nullptr; }
HostString* DecodingFromCP1252(HostString*) { return nullptr; }
HostString* EncodingToHex(HostString*) { return nullptr; }
HostString* DecodingFromHex(HostString*) { return nullptr; }
HostString* ReplaceNonPrintableCharacters(HostString*, std::int32_t) { return nullptr; }
HostString* RemoveHTMLTags(HostString*) { return nullptr; }
HostString* RemoveHTMLTagsWith(HostString*, HostString*) { return nullptr; }

}  // namespace texttools::methods
