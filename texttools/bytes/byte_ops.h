// The byte operations of the string methods: bit-wise combination with a repeated key, counting, and
// replacing non-printable bytes. Plain functions over bytes.
#pragma once

#include <cstddef>

#include "texttools/bytes/byte_kernels.h"
#include "texttools/byte_text.h"

namespace texttools {

// out[i] = text[i] OP key[i mod key.size] for every i below text.size; an empty key acts as the one byte 0.
// Reads no byte of either text past its end; writes exactly text.size bytes.
void CombineWithKey(BitOperation operation, ByteText text, ByteText key, unsigned char* out);

// Non-overlapping occurrences of `find` in `text`, searched left to right; 0 for an empty `find`. Inline:
// programs count in short texts in loops, where a call more is a good part of the time.
inline std::size_t CountOccurrences(ByteText text, ByteText find) {
    if (find.size == 0 || find.size > text.size) return 0;
    const ByteKernelTable& kernels = SelectedKernels();
    if (find.size == 1) return kernels.CountByte(text.data, text.size, find.data[0]);
    return kernels.CountSequence(text.data, text.size, find.data, find.size);
}

// `text` with every byte outside 0x20 to 0x7F replaced: text.size bytes written to `out`.
void ReplaceNonPrintable(ByteText text, unsigned char replacement, unsigned char* out);

}  // namespace texttools
