// What the SIMD kernels share about their stores: streaming (non-temporal) stores need an aligned
// destination, so a streaming kernel runs the pixels before the first aligned one through the plain
// kernel, and a run in which no pixel ever starts aligned (a block at an odd address) through the cached
// kernel.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pixelmemory {

// How many pixels of `bytesPerPixel` bytes come before the first one that starts `alignment`-aligned
// from `destination` on; nothing when none does.
inline std::optional<std::size_t> PixelsBeforeAlignment(const std::uint8_t* destination, std::size_t bytesPerPixel,
                                                        std::size_t alignment) {
    const auto address = reinterpret_cast<std::uintptr_t>(destination);
    for (std::size_t k = 0; k < alignment; ++k) {
        if ((address + k * bytesPerPixel) % alignment == 0) return k;
    }
    return std::nullopt;
}

// Runs `streaming`, which needs its destination `Alignment`-aligned, on as much of the run as it can
// take; `plain` before that, or `cached` for all of it. The kernels take (source, destination, count,
// extra...).
template <std::size_t SourceBytes, std::size_t DestinationBytes, std::size_t Alignment, typename Kernel,
          typename... Extra>
void RunAligned(Kernel* plain, Kernel* cached, Kernel* streaming, const std::uint8_t* source, std::uint8_t* destination,
                std::size_t count, Extra... extra) {
    const std::optional<std::size_t> head = PixelsBeforeAlignment(destination, DestinationBytes, Alignment);
    if (!head) {
        cached(source, destination, count, extra...);
        return;
    }
    const std::size_t before = std::min(*head, count);
    plain(source, destination, before, extra...);
    streaming(source + before * SourceBytes, destination + before * DestinationBytes, count - before, extra...);
}

}  // namespace pixelmemory
