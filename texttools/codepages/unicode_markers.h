// The byte-order markers that can open a Unicode text, by kind: 0 none, 1 UTF-8, 3 UTF-16 big-endian,
// 4 UTF-16 little-endian, 6 UTF-32 big-endian, 7 UTF-32 little-endian. Kinds 2 and 5 are other names
// for 4 and 7 when a marker is asked for; detection never answers them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "texttools/byte_text.h"

namespace texttools {

// The kind of the marker that opens `text`, 0 for none. The UTF-32 markers are tested first, so
// FF FE 00 00 is kind 7, not kind 4.
std::int32_t DetectUnicodeMarker(ByteText text);

struct UnicodeMarker {
    const unsigned char* bytes;
    std::size_t size;
    std::uint32_t encoding;  // the text encoding of the result that holds the marker
};

// The marker of `kind` (1 to 7), or null for kind 0 and for any value outside 1 to 7.
const UnicodeMarker* MarkerOfKind(std::int32_t kind);

}  // namespace texttools
