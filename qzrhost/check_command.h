// qzrhost check PAGE.md...: the stated results of the method reference, run. Each entry of a library's
// page (ComposerPlugin.md: the library ComposerPlugin) may hold `check` blocks, one call a line in the
// syntax of `qzrhost call` (console.h), then `->` and what the call gives:
//     EncodingToHTML "Tom & Jerry's <b>" -> "Tom &amp; Jerry&#39;s &lt;b&gt;"
//     ClearStringContent raw:abc -> nothing arg1=hex:000000
// The result is written as an argument of its type would be, and so is compared: a string's bytes and
// its encoding tag (text is UTF-8, hex:... binary, ascii:... ASCII, utf16:... UTF-16; bytes under a tag
// as ascii:hex:..., utf8:hex:..., utf16:hex:..., utf32:hex:...), a picture's size,
// depth and colours (picture:WxHxD:RRGGBB,...), a block's bytes (hex:...), a number, a colour, true or
// false, nil; `nothing` for a method without a result. argN=VALUE states argument N after the call (from
// 1, the picture a class method is called on first). Each line must call the method of its entry.
#pragma once

#include <string>
#include <vector>

namespace qzrhost {

// Runs every check line of the pages; prints each line that does not give what it states (or cannot
// run) as PAGE:LINE: ..., then a count. 0 when every line held, 1 otherwise.
int CheckPages(const std::vector<std::string>& pages);

// A check line's words (SplitWords): the command line of the call before "->", what it gives after
// it. False when a quote does not close or there is no "->".
struct CheckLine {
    std::vector<std::string> call;    // the method's name, then its arguments
    std::vector<std::string> states;  // the result, then argN=VALUE
};
bool SplitCheckLine(const std::string& line, CheckLine& split);

}  // namespace qzrhost
