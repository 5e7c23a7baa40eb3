#include "texttools/host_text.h"

#include <cstdint>

#include "host/services.h"

namespace texttools {
namespace {
constexpr unsigned char kEmptyText[1] = {0};
constexpr std::size_t kLargestHostString = INT32_MAX;

hostabi::HostString* BuildTagged(const void* bytes, std::size_t count, std::uint32_t encoding) {
    hostabi::HostString* string = host::REALBuildString(bytes, static_cast<std::int32_t>(count));
    if (string != nullptr) host::REALSetStringEncoding(string, encoding);
    return string;
}
}  // namespace

ByteText ReadText(const hostabi::HostString* string) {
    // A negative length can only come from a damaged record; it reads as empty rather than as a huge size.
    if (string == nullptr || string->storage == nullptr || string->length <= 0) return {kEmptyText, 0};
    return {string->storage + 1, static_cast<std::size_t>(string->length)};
}

hostabi::HostString* BuildResultString(const void* bytes, std::size_t count, std::uint32_t encoding) {
    if (bytes == nullptr || count == 0) return nullptr;
    if (encoding != hostabi::TextEncodingUTF16) {
        return count <= kLargestHostString ? BuildTagged(bytes, count, encoding) : nullptr;
    }
    count += count % 2;
    if (count > kLargestHostString) return nullptr;
    hostabi::HostString* utf16 = BuildTagged(bytes, count, hostabi::TextEncodingUTF16);
    if (utf16 == nullptr) return nullptr;
    hostabi::HostString* utf8 = host::REALConvertString(utf16, hostabi::TextEncodingUTF8);
    host::REALUnlockString(utf16);
    return utf8;
}

ConvertedString::ConvertedString(hostabi::HostString* string, std::uint32_t encoding)
    : converted_(host::REALConvertString(string, encoding)) {}

ConvertedString::~ConvertedString() {
    if (converted_ != nullptr) host::REALUnlockString(converted_);
}

}  // namespace texttools
