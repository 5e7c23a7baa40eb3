// HTML tag removal: a plain function from bytes to a ByteTextBuffer.
#pragma once

#include "texttools/byte_text.h"
#include "texttools/markup/text_buffers.h"

namespace texttools {

// Writes the bytes of `text` that lie outside angle brackets. A '<' opens a level and a '>' closes one;
// a '>' with no level open is dropped and opens nothing, so the text after it stays outside. The
// brackets themselves are never written. Each byte inside a tag is replaced by `replacement` (which
// may be empty): a<br>c with X gives aXXc.
void RemoveHtmlTags(ByteText text, ByteText replacement, ByteTextBuffer& out);

}  // namespace texttools
