// Hexadecimal text: plain encoding and decoding, and the laid-out form of dumps (groups of digits, lines
// with a start and an end, spacers between groups, the last line padded with a filler). Plain functions
// over bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "texttools/byte_text.h"

namespace texttools {

// 2 × bytes.size upper-case digits, high nibble first.
void EncodeHex(ByteText bytes, unsigned char* out);

// digits.size / 2 bytes (a trailing odd digit is ignored); a character that is no hex digit reads as 0.
void DecodeHex(ByteText digits, unsigned char* out);

// How the digits of a dump are laid out: `lineLength` groups of `groupLength` digits on each line, taken in
// order from the digits of the input and then from `filler` repeated, so that the last line is full too.
struct HexLayout {
    std::int64_t groupLength;  // digits in a group, at least 1
    std::int64_t lineLength;   // groups on a line, at least 1
    ByteText lineStart;
    ByteText lineEnd;
    ByteText spacer;  // between neighbouring groups of a line
    ByteText filler;  // at least one byte
};

// The number of bytes of the dump of `inputBytes` bytes, or nothing when it exceeds what a host string
// holds (INT32_MAX bytes). Exact in 64-bit arithmetic for every layout of int32 lengths.
std::optional<std::size_t> HexLayoutSize(std::uint64_t inputBytes, const HexLayout& layout);

// Writes the dump of `input` to `out`, which holds HexLayoutSize(input.size, layout) bytes.
void WriteHexLayout(ByteText input, const HexLayout& layout, unsigned char* out);

}  // namespace texttools
