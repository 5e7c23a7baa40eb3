// The walk of tag removal over chunks of bytes (markup_tag_chunks.h), shared by the SSE2 and the SSSE3
// kernel over 16 bytes, which differ only in how they move a chunk's kept bytes together, and the AVX2
// kernel over 32. The SSSE3 and AVX2 files include it inside their instruction set's region
// (host/simd_target.h), after markup_tag_chunks.h: the walk takes the chunk values of its level, and
// there its instructions too. Each instance is the kernel's own (it is instantiated for the kernel's
// compaction, a lambda of that level's namespace), and in an unnamed namespace.
#pragma once

#include "texttools/markup/markup_tag_chunks.h"

#if defined(__i386__) || defined(__x86_64__)
namespace texttools::markup_simd {
namespace {

// Walks chunks of the type `Chunk` (Chunk16 or one with the same members) while two chunks' bytes are
// left. `compact(at, bytes, keep, out)` writes the bytes of the chunk at `at` (loaded in `bytes`) whose
// bits are set in `keep`, in order, to `out`, and answers how many; it may store up to a chunk's bytes
// past what it writes, and read up to two chunks' bytes from `at` (what it writes never runs ahead of
// what was read, so the stores stay within `count`).
template <typename Chunk, typename Compact>
TagWalk WalkTagChunks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth,
                      Compact compact) {
    std::size_t read = 0;
    std::size_t written = 0;
    while (count - read >= 2 * Chunk::kBytes) {
        const unsigned char* const at = text + read;
        read += Chunk::kBytes;
        // No branch on whether the chunk has brackets: in markup that changes from chunk to chunk past
        // what a processor predicts, and a chunk without brackets is kept or dropped whole below.
        const Chunk chunk(at);
        const auto depths = chunk.DepthsFrom(depth);
        // A '>' with no tag open leaves the depth at 0 where the sum would go below it: byte by byte, as
        // is nesting deeper than the lanes hold.
        if (depth > kDeepestInLanes || Chunk::BelowZero(depths) != 0) {
            written += RemoveTagsOfChunk<Chunk::kBytes>(at, out + written, depth);
            continue;
        }
        // Kept: the bytes at depth 0 that are no bracket (a '>' back to depth 0 is one).
        written += compact(at, chunk.bytes, Chunk::AtZero(depths) & ~chunk.brackets, out + written);
        depth += chunk.Change();
    }
    return {read, written, depth};
}

}  // namespace
}  // namespace texttools::markup_simd
#endif
