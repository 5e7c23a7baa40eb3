#include "texttools/markup/tag_removal.h"

#include "texttools/markup/markup_simd.h"

namespace texttools {

void RemoveHtmlTags(ByteText text, ByteText replacement, ByteTextBuffer& out) {
    const markup_simd::MarkupKernelTable& kernels = markup_simd::SelectedKernels();
    std::size_t depth = 0;
    const unsigned char* const end = text.data + text.size;
    const unsigned char* p = text.data;
    if (replacement.size == 0) {
        // Without a replacement the output is never longer than the text: whole blocks at once.
        if (unsigned char* room = out.Room(text.size)) {
            const markup_simd::TagWalk walk = kernels.RemoveTagBlocks(text.data, text.size, room, 0);
            out.Commit(walk.written);
            p += walk.read;
            depth = walk.depth;
        }
    }
    // From bracket to bracket: the bytes between two brackets are all outside a tag or all inside one.
    while (p != end) {
        const unsigned char* const bracket = kernels.FindEitherByte(p, end, '<', '>');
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
