#include "pixelmemory/block_span.h"

namespace pixelmemory {
namespace {

// The pixels of a width × height span from `offset` on: nothing for a size below 1 or an offset below 0,
// the rule both shapes of span share.
std::optional<std::int64_t> PixelCount(std::int32_t offset, std::int32_t width, std::int32_t height) {
    if (offset < 0 || width <= 0 || height <= 0) return std::nullopt;
    return std::int64_t{width} * height;  // below 2^62: no overflow
}

}  // namespace

std::optional<BlockSpan> PackedSpan(std::int32_t offset, std::int32_t width, std::int32_t height,
                                    std::int32_t bytesPerPixel) {
    const std::optional<std::int64_t> count = PixelCount(offset, width, height);
    if (!count || bytesPerPixel <= 0) return std::nullopt;
    std::int64_t bytes = 0;
    std::int64_t highest = 0;
    if (__builtin_mul_overflow(*count, std::int64_t{bytesPerPixel}, &bytes) ||
        __builtin_add_overflow(std::int64_t{offset}, bytes - 1, &highest)) {
        return std::nullopt;
    }
    return BlockSpan{offset, highest};
}

std::optional<BlockSpan> StridedSpan(std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t stride) {
    const std::optional<std::int64_t> count = PixelCount(offset, width, height);
    if (!count) return std::nullopt;
    // Below 2^62 × 2^31 in magnitude, which 64 bits do not always hold.
    std::int64_t walk = 0;
    std::int64_t last = 0;
    if (__builtin_mul_overflow(*count - 1, std::int64_t{stride}, &walk) ||
        __builtin_add_overflow(std::int64_t{offset}, walk, &last)) {
        return std::nullopt;
    }
    const BlockSpan span = stride < 0 ? BlockSpan{last, offset} : BlockSpan{offset, last};
    if (span.lowest < 0) return std::nullopt;
    return span;
}

bool SpanFits(std::uint64_t base, const BlockSpan& span, const AddressSpace& space) {
    if (span.lowest < 0 || span.highest < span.lowest) return false;
    const auto highest = static_cast<std::uint64_t>(span.highest);
    if (base > space.highestAddress || highest > space.highestAddress - base) return false;
    return highest <= space.largestObject;
}

}  // namespace pixelmemory
