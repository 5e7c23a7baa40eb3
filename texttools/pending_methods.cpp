// Methods whose coders are not built yet. Until they are, each answers as a method that cannot do its
// work: nil, 0 or false.
#include "texttools/methods.h"

namespace texttools::methods {

std::int32_t DetectUnicodeMarkers(HostString*) { return 0; }
HostString* GetUnicodeMarkers(std::int32_t) { return nullptr; }
std::int32_t StringIsHTMLready(HostString*) { return 0; }
HostString* EncodingToHTML(HostString*) { return nullptr; }
HostString* DecodingFromHTML(HostString*) { return nullptr; }
HostString* EncodingToISO8859(HostString*) { return nullptr; }
HostString* DecodingFromISO8859(HostString*) { return nullptr; }
HostString* EncodingToCP1252(HostString*) { return nullptr; }
HostString* DecodingFromCP1252(HostString*) { return nullptr; }
HostString* RemoveHTMLTags(HostString*) { return nullptr; }
HostString* RemoveHTMLTagsWith(HostString*, HostString*) { return nullptr; }

}  // namespace texttools::methods
