#include "texttools/byte_ops.h"

#include <algorithm>
#include <cstring>

namespace texttools {
namespace {

// A short key is laid out repeatedly in a buffer of this size at most, so that the kernel combines whole
// stretches of the text at a time instead of one key's length.
constexpr std::size_t kKeyPatternBytes = 4096;
// Keys whose length divides this are spread over one register instead.
constexpr std::size_t kSpreadKeyBytes = 16;

}  // namespace

void CombineWithKey(BitOperation operation, ByteText text, ByteText key, unsigned char* out) {
    static constexpr unsigned char kZeroKey[1] = {0};
    if (key.size == 0) key = {kZeroKey, 1};
    if (key.size < text.size && kSpreadKeyBytes % key.size == 0) {
        // A key of 1, 2, 4, 8 or 16 bytes spread over one register's width.
        unsigned char spread[kSpreadKeyBytes];
        for (std::size_t i = 0; i < kSpreadKeyBytes; ++i) spread[i] = key.data[i % key.size];
        QZR_KERNEL(CombineRepeating)(operation, text.data, spread, out, text.size);
        return;
    }
    auto* combine = QZR_KERNEL(Combine);

    // The key repeats every `period` bytes of the text. A key shorter than both the text and the pattern
    // buffer is first repeated into the buffer, whole copies only, so the period stays a multiple of it.
    const unsigned char* pattern = key.data;
    std::size_t period = key.size;
    unsigned char repeated[kKeyPatternBytes];
    if (key.size < text.size && key.size < kKeyPatternBytes / 2) {
        const std::size_t wanted = std::min(text.size, kKeyPatternBytes);
        period = wanted - wanted % key.size;
        std::memcpy(repeated, key.data, key.size);
        for (std::size_t filled = key.size; filled < period;) {
            const std::size_t copy = std::min(filled, period - filled);
            std::memcpy(repeated + filled, repeated, copy);
            filled += copy;
        }
        pattern = repeated;
    }
    for (std::size_t done = 0; done < text.size; done += period) {
        combine(operation, text.data + done, pattern, out + done, std::min(period, text.size - done));
    }
}

std::size_t CountOccurrences(ByteText text, ByteText find) {
    if (find.size == 0 || find.size > text.size) return 0;
    if (find.size == 1) return QZR_KERNEL(CountByte)(text.data, text.size, find.data[0]);
    return QZR_KERNEL(CountSequence)(text.data, text.size, find.data, find.size);
}

void ReplaceNonPrintable(ByteText text, unsigned char replacement, unsigned char* out) {
    QZR_KERNEL(ReplaceNonPrintable)(text.data, text.size, replacement, out);
}

}  // namespace texttools
