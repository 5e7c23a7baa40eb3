// The byte operations of the string methods: bit-wise combination with a repeated key, counting, and
// replacing non-printable bytes. Plain functions over bytes.
#pragma once

#include <cstddef>
#include <cstring>

#include "texttools/byte_kernels.h"
#include "texttools/byte_text.h"

namespace texttools {

// out[i] = text[i] OP key[i mod key.size] for every i below text.size; an empty key acts as the one byte 0.
// Reads no byte of either text past its end; writes exactly text.size bytes.
void CombineWithKey(BitOperation operation, ByteText text, ByteText key, unsigned char* out);

// Non-overlapping occurrences of `find` in `text`, searched left to right; 0 for an empty `find`.
std::size_t CountOccurrences(ByteText text, ByteText find);

// `text` with every byte outside 0x20 to 0x7F replaced: text.size bytes written to `out`.
void ReplaceNonPrintable(ByteText text, unsigned char replacement, unsigned char* out);

// The coders copy stretches of bytes that need no work whole, found by a kernel, when they are at least
// this long; shorter ones are not worth the search, and the coder takes the next bytes one at a time.
inline constexpr std::size_t kPlainStretch = 16;

// Copies the stretch at the start of `text` whose length `runLength(text, size)` gives, when it is at
// least kPlainStretch bytes long, and answers its length; 0, with nothing copied, for a shorter one.
template <typename RunLength>
std::size_t CopyPlainStretch(const unsigned char* text, std::size_t size, unsigned char* out, RunLength runLength) {
    if (size < kPlainStretch) return 0;
    const std::size_t run = runLength(text, size);
    if (run < kPlainStretch) return 0;
    std::memcpy(out, text, run);
    return run;
}

}  // namespace texttools
