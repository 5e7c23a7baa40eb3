// The host glue of the string methods, in one place: reading string arguments and building results.
// Everything else in texttools/ works on plain bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi.h"
#include "texttools/byte_text.h"

namespace texttools {

namespace detail {
inline constexpr unsigned char kEmptyText[1] = {0};
}  // namespace detail

// The text of a string argument, read from the host's record; nil reads as the empty text. Inline: every
// method reads its arguments so, and on short texts the call would be a good part of its time.
inline ByteText ReadText(const hostabi::HostString* string) {
    // A negative length can only come from a damaged record; it reads as empty rather than as a huge size.
    if (string == nullptr || string->storage == nullptr || string->length <= 0) return {detail::kEmptyText, 0};
    return {string->storage + 1, static_cast<std::size_t>(string->length)};
}

// A new host string holding `count` bytes, tagged `encoding`, whose one reference passes to the caller;
// nil for no bytes or when the host cannot build it. A UTF-16 result reaches the host converted to
// UTF-8; an odd `count` is then raised to whole units, so `bytes` must have one spare byte after it.
hostabi::HostString* BuildResultString(const void* bytes, std::size_t count, std::uint32_t encoding);

// A conversion made by the host, released when it goes out of scope.
class ConvertedString {
  public:
    ConvertedString(hostabi::HostString* string, std::uint32_t encoding);
    ~ConvertedString();
    ConvertedString(const ConvertedString&) = delete;
    ConvertedString& operator=(const ConvertedString&) = delete;

    ByteText text() const { return ReadText(converted_); }

  private:
    hostabi::HostString* converted_;
};

}  // namespace texttools
