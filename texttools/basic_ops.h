// The byte-level operations behind the comparison and ASCII-test methods: plain functions over bytes.
#pragma once

#include <cstdint>

#include "texttools/byte_text.h"

namespace texttools {

// Compares two texts as unsigned bytes, each followed by its terminating zero: -1, 0 or 1. A text that
// is a proper prefix of the other compares lower, even where the longer one has a zero byte at that
// point. Reads no byte past the shorter text.
int CompareBytes(ByteText a, ByteText b);

// Whether a non-empty text passes the ASCII test of `mode`: 0, every byte at most 0x7F; 1, every byte
// from 0x20 to 0x7F; 2, every byte at least 0x20. Any other mode, and the empty text, fail.
bool IsAsciiText(ByteText text, std::int32_t mode);

}  // namespace texttools
