#include "texttools/markup/tag_removal.h"

#include "texttools/markup/markup_simd.h"

namespace texttools {
namespace {

const unsigned char* FindBracket(const unsigned char* start, const unsigned char* end, bool sse2) {
    if (sse2) return markup_simd::FindEitherByte(start, end, '<', '>');
    const unsigned char* p = start;
    while (p != end && *p != '<' && *p != '>') ++p;
    return p;
}

}  // namespace

void RemoveHtmlTags(ByteText text, ByteText replacement, ByteTextBuffer& out) {
    const bool sse2 = markup_simd::Sse2Available();
    std::size_t depth = 0;
    const unsigned char* const end = text.data + text.size;
    const unsigned char* p = text.data;
    if (sse2 && replacement.size == 0) {
        // Without a replacement the output is never longer than the text: whole blocks at once.
        if (unsigned char* room = out.Room(text.size)) {
            const markup_simd::TagWalk walk = markup_simd::RemoveTagBlocks(text.data, text.size, room, 0);
            out.Commit(walk.written);
            p += walk.read;
            depth = walk.depth;
        }
    }
    // From bracket to bracket: the bytes between two brackets are all outside a tag or all inside one.
    while (p != end) {
        const unsigned char* const bracket = FindBracket(p, end, sse2);
        if (depth == 0) {
            out.Append(p, static_cast<std::size_t>(bracket - p));
        } else if (replacement.size != 0) {
            for (const unsigned char* inside = p; inside != bracket; ++inside) {
                out.Append(replacement.data, replacement.size);
            }
        }
        if (bracket == end) return;
        if (*bracket == '<') {
            ++depth;
        } else if (depth != 0) {
            --depth;  // a '>' with no tag open is dropped and opens nothing
        }
        p = bracket + 1;
    }
}

}  // namespace texttools
