// Percent escapes for URLs, with option bit 0 choosing + or %20 for the space. Plain functions over bytes.
#pragma once

#include <cstddef>

#include "texttools/bytes/byte_tables.h"
#include "texttools/byte_text.h"

namespace texttools {

// The working block an escaped text needs: 3 × size bytes of escapes and the spare bytes that let every
// escape be stored whole.
inline constexpr std::size_t kUrlEscapeSpareBytes = 10;

// Escapes `text` into `out`, which holds 3 × text.size + kUrlEscapeSpareBytes bytes; the number of bytes
// written.
std::size_t EncodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out);

// Decodes `text` into `out`, which holds text.size bytes; the number of bytes written. Lenient: % takes the
// next two characters as hex digits, any other character or a position past the end reading as 0; with
// PlusSpace, + is a space.
std::size_t DecodeUrl(ByteText text, UrlEscapeOption option, unsigned char* out);

}  // namespace texttools
