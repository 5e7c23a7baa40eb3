/*
 * Copies a text without its tags in one pass, counting open angle brackets to know whether a byte
 * is inside a tag. Bytes outside tags are appended in whole runs, and each byte inside one is
 * exchanged for the replacement, so "a<br>c" with "-" gives "a--c". The text's own angle brackets
 * are not copied.
 */
#include "texttools/tag_removal.h"

#include <cstdint>

namespace texttools {

void RemoveHtmlTags(ByteText text, ByteText replacement, ByteTextBuffer& out) {
    std::size_t depth = 0;
    const unsigned char* const end = text.data + text.size;
    const unsigned char* runStart = text.data;  // the bytes outside tags not yet written
    for (const unsigned char* p = text.data; p != end; ++p) {
        const unsigned char byte = *p;
        if (byte == '<') {
            if (depth == 0) out.Append(runStart, static_cast<std::size_t>(p - runStart));
            ++depth;
        } else if (byte == '>') {
            // A '>' with no tag open ends the run and is dropped, so "a>b" gives "ab". Testing for
            // zero first also keeps the unsigned depth from wrapping.
            if (depth == 0) {
                out.Append(runStart, static_cast<std::size_t>(p - runStart));
                runStart = p + 1;
            } else if (--depth == 0) {
                // Copying resumes only when the outermost tag closes: in "<a<b>c>d" the first '>'
                // lowers depth from 2 to 1, and the kept run starts at d.
                runStart = p + 1;
            }
        } else if (depth != 0) {
            // Runs once per byte, not once per tag. With an empty replacement Append returns at
            // once, and the tag simply disappears.
            out.Append(replacement.data, replacement.size);
        }
    }
    // After a '<' that is never closed, runStart still points at a run already written. Without
    // this test "a<b" would have its "a" written twice.
    if (depth == 0) out.Append(runStart, static_cast<std::size_t>(end - runStart));
}

}  // namespace texttools
