// Methods whose coders are not built yet. Until they are, each answers as a method that cannot do its
// work: nil, 0 or false.
#include "texttools/methods.h"

namespace texttools::methods {

std::int32_t CountOccurances(HostString*, HostString*) { return 0; }
HostString* StringAND(HostString*, HostString*) { return nullptr; }
HostString* StringOR(HostString*, HostString*) { return nullptr; }
HostString* StringXOR(HostString*, HostString*) { return nullptr; }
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
HostString* EncodingToHex(HostString*) { return nullptr; }
HostString* DecodingFromHex(HostString*) { return nullptr; }
HostString* ReplaceNonPrintableCharacters(HostString*, std::int32_t) { return nullptr; }

}  // namespace texttools::methods
