// The SSSE3 kernel of the markup coders, run only where the processor has SSSE3: tag removal, moving the bytes it keeps together by one shuffle per half block.
#include "texttools/markup/markup_simd.h"

#if defined(__i386__) || defined(__x86_64__)
#define QZR_MARKUP_SHUFFLE 1
#include "host/simd_target.h"
#include "texttools/markup/markup_tag_chunks.h"

QZR_TARGET_BEGIN("ssse3")
#include "texttools/markup/markup_tag_walk.h"  // in the region: the walk runs with the level

namespace texttools::markup_simd::ssse3 {

TagWalk RemoveTagBlocks(const unsigned char* text, std::size_t count, unsigned char* out, std::size_t depth) {
    return WalkTagChunks<Chunk16>(text, count, out, depth,
                                  [](const unsigned char*, __m128i bytes, unsigned keep, unsigned char* kept) {
                                      return GatherKept(bytes, keep, kept);
                                  });
}

}  // namespace texttools::markup_simd::ssse3

QZR_TARGET_END()
#endif
