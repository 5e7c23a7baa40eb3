// The HTML character-reference coders: plain functions from UTF-16 code units to a WideTextBuffer.
#pragma once

#include <optional>

#include "texttools/byte_text.h"
#include "texttools/markup/text_buffers.h"
#include "texttools/utf16_text.h"

namespace texttools {

// Writes `text` with character references: the apostrophe as &#39;, every character of the entity table
// by its name (&amp;, &lt;, &eacute;), every other unit below 0x80 as it is, a character outside the
// Basic Multilingual Plane (a valid surrogate pair) as one decimal reference to its code point
// (&#128512;), and every other unit, a lone surrogate included, as a decimal reference to its value.
// The room for all that it writes is reserved at once, from a bound counted in a quick pass, so that a
// long text's output is written once and never regrown. The bound comes with the text it was counted
// for, in an HtmlEncoding; a buffer started with its capacity() bytes takes the output without growing.
class HtmlEncoding {
  public:
    explicit HtmlEncoding(Utf16Text text);
    Utf16Text text() const { return text_; }
    // The text's units plus, for each unit that does not pass unchanged, 5 below 0x80 (&quot; is the
    // longest of those references) and kLongestEntityName + 1 above; nothing when the bytes of that many
    // units exceed what size_t counts (the encoder then writes nothing).
    std::optional<std::size_t> unitsBound() const { return unitsBound_; }
    std::size_t capacity() const;

  private:
    Utf16Text text_;
    std::optional<std::size_t> unitsBound_;
};
void EncodeHtmlReferences(const HtmlEncoding& encoding, WideTextBuffer& out);
void EncodeHtmlReferences(Utf16Text text, WideTextBuffer& out);

// Writes `text` with its character references resolved. A reference is an '&', a body of 1 to 8 units,
// and a ';', which may be missing at the very end of the text. The body is an entity name
// (case-sensitive), '#' and decimal digits, or "#x" and up to 6 hex digits of either case; anything
// after the digits is ignored (&#x4G; is U+0004). Numeric values from 1 to 0xFFFF give one unit (lone
// surrogates too, so two references to a pair's units give the pair back), values up to 0x10FFFF their
// surrogate pair. Anything else, a '-' among the digits, 0 and larger values included, is no reference:
// the '&' is written as it is and the text after it is read on.
void DecodeHtmlReferences(Utf16Text text, WideTextBuffer& out);

// Whether every byte of `text` can stand in HTML as it is: below 0x80, and none of the characters that
// the encoder writes as references (" & ' < >). True for the empty text.
bool IsHtmlReady(ByteText text);

}  // namespace texttools
