#include "texttools/host_text.h"

#include <cstdint>

#include "host/services.h"
#include "texttools/sizes.h"

namespace texttools {
namespace {
// Untagged, the bytes would be read in the host's default encoding: no result rather than a wrong one.
// On a host that cannot tag, no string is built at all: it could only be given back, and such a host may
// lack the service for that too.
hostabi::HostString* BuildTagged(const void* bytes, std::size_t count, std::uint32_t encoding) {
    if (!host::OffersREALSetStringEncoding()) return nullptr;
    hostabi::HostString* string = host::REALBuildString(bytes, static_cast<std::int32_t>(count));
    if (string != nullptr && !host::REALSetStringEncoding(string, encoding)) {
        host::REALUnlockString(string);
        return nullptr;
    }
    return string;
}
}  // namespace

hostabi::HostString* BuildResultString(const void* bytes, std::size_t count, std::uint32_t encoding) {
    if (bytes == nullptr || count == 0) return nullptr;
    if (encoding != hostabi::TextEncodingUTF16) {
        const std::optional<std::size_t> length = HostStringSize(count);
        return length ? BuildTagged(bytes, *length, encoding) : nullptr;
    }
    const std::optional<std::size_t> units = Utf16ResultCount(count);
    // The UTF-16 string is the plug-in's until converted, and must be given back then.
    if (!units || !host::OffersREALUnlockString()) return nullptr;
    hostabi::HostString* utf16 = BuildTagged(bytes, *units, hostabi::TextEncodingUTF16);
    if (utf16 == nullptr) return nullptr;
    hostabi::HostString* utf8 = host::REALConvertString(utf16, hostabi::TextEncodingUTF8);
    host::REALUnlockString(utf16);
    return utf8;
}

ConvertedString::ConvertedString(hostabi::HostString* string, std::uint32_t encoding)
    : converted_(host::OffersREALUnlockString() ? host::REALConvertString(string, encoding) : nullptr) {}

ConvertedString::~ConvertedString() {
    if (converted_ != nullptr) host::REALUnlockString(converted_);
}

}  // namespace texttools
