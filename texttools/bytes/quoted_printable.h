// Quoted-printable: the encoder with soft line breaks and a process-wide line length, and the lenient
// decoder. Plain functions from bytes to a growable block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/growable_block.h"
#include "texttools/byte_text.h"
#include "texttools/sizes.h"

namespace texttools {

inline constexpr std::int32_t kDefaultQuotedPrintableLineLength = 72;

// The line length that governs every encoding: 72 at load. Stores `lineLength` when it is above 1 and
// answers the value then in force. Relaxed: a call that runs while another stores may see either value.
std::int32_t UpdateQuotedPrintableLineLength(std::int32_t lineLength);

// The bytes a coder starts with: the input's length and 1024 more.
inline constexpr std::size_t kQuotedPrintableHeadroom = 1024;
// What the encoder writes: a soft line break, and an escape of '=' and two hex digits.
inline constexpr std::string_view kQuotedPrintableSoftBreak = "=\r\n";
inline constexpr std::size_t kQuotedPrintableEscapeBytes = 3;
// The most bytes one input byte can add to the encoding: a held-back blank written before it (a soft break
// and the blank) and the byte itself escaped (a soft break and the escape). A line break adds less: the
// held-back blank escaped (a soft break and the escape) and CR LF.
inline constexpr std::size_t kMostBytesPerInputByte =
    (kQuotedPrintableSoftBreak.size() + 1) + (kQuotedPrintableSoftBreak.size() + kQuotedPrintableEscapeBytes);
// The most bytes the end of the input adds: a held-back blank with a soft break before it, and the final
// soft break.
inline constexpr std::size_t kMostBytesAtTheEnd =
    (kQuotedPrintableSoftBreak.size() + 1) + kQuotedPrintableSoftBreak.size();
// How the coder's block grows: to the bytes needed and half as much again, at least 1024 more, never past
// what a host string holds; 1024 more when memory is short for the larger step.
inline constexpr host::GrowthRule kQuotedPrintableGrowth{1024, kLargestHostString, true};

// Encodes `text` with lines of at most lineLength − 2 characters before their = or line break (for a
// length of 5 or more) into `out`, starting at its first byte; the number of bytes written, or nothing when
// the block could not grow.
std::optional<std::size_t> EncodeQuotedPrintable(ByteText text, std::int32_t lineLength, host::GrowableBlock& out);

// Decodes `text` into `out`, which holds at least text.size bytes: every line break becomes one LF, soft
// breaks and bad escapes vanish, = and whitespace drop everything up to the next line break. The number of
// bytes written.
std::size_t DecodeQuotedPrintable(ByteText text, unsigned char* out);

}  // namespace texttools
