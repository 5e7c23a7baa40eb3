#include "texttools/bytes/byte_ops.h"

#include <algorithm>
#include <cstring>

namespace texttools {
namespace {

// A short key is laid out repeatedly in a buffer of this size at most, so that the kernel combines whole
// stretches of the text at a time instead of one key's length.
constexpr std::size_t kKeyPatternBytes = 4096;
// Keys whose length divides this are spread over one register instead.
constexpr std::size_t kSpreadKeyBytes = 16;
// Texts up to this long with a key of another length go byte by byte: laying out the pattern would take
// longer than the whole text.
constexpr std::size_t kCyclingKeyBytes = 64;
// From this length on, the result is larger than what the caches hold beside the text: it is stored past
// them, which saves reading each of its lines in before writing it.
constexpr std::size_t kStreamingBytes = std::size_t{8} << 20;

template <BitOperation operation>
void CombineCycling(const unsigned char* a, ByteText key, unsigned char* out, std::size_t count) {
    for (std::size_t i = 0, k = 0; i < count; ++i) {
        if constexpr (operation == BitOperation::And) out[i] = a[i] & key.data[k];
        if constexpr (operation == BitOperation::Or) out[i] = a[i] | key.data[k];
        if constexpr (operation == BitOperation::Xor) out[i] = a[i] ^ key.data[k];
        if (++k == key.size) k = 0;
    }
}

// The key repeats every `period` bytes of the text. A key shorter than both the text and the pattern buffer
// is first repeated into the buffer, whole copies only, so the period stays a multiple of it. Apart from
// CombineWithKey, so that the buffer's frame is set up only for the keys that need it. The stretches of
// one period are not streamed: their ends would share cache lines with stores through the caches.
[[gnu::noinline]] void CombineWithPattern(BitOperation operation, ByteText text, ByteText key,
                                          decltype(ByteKernelTable::Combine) combine, unsigned char* out) {
    const unsigned char* pattern = key.data;
    std::size_t period = key.size;
    unsigned char repeated[kKeyPatternBytes];
    if (key.size < kKeyPatternBytes / 2) {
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

}  // namespace

void CombineWithKey(BitOperation operation, ByteText text, ByteText key, unsigned char* out) {
    static constexpr unsigned char kZeroKey[1] = {0};
    if (key.size == 0) key = {kZeroKey, 1};
    const ByteKernelTable& kernels = SelectedKernels();
    const bool streaming = text.size >= kStreamingBytes;
    if (key.size >= text.size) {
        (streaming ? kernels.CombineStreaming : kernels.Combine)(operation, text.data, key.data, out, text.size);
        return;
    }
    if (kSpreadKeyBytes % key.size == 0) {  // a key of 1, 2, 4, 8 or 16 bytes, spread over a register
        (streaming ? kernels.CombineRepeatingStreaming : kernels.CombineRepeating)(operation, text.data, key.data,
                                                                                   key.size, out, text.size);
        return;
    }
    if (text.size <= kCyclingKeyBytes) {
        ForOperation(operation, [&](auto op) { CombineCycling<op()>(text.data, key, out, text.size); });
        return;
    }
    CombineWithPattern(operation, text, key, kernels.Combine, out);
}

void ReplaceNonPrintable(ByteText text, unsigned char replacement, unsigned char* out) {
    QZR_KERNEL(ReplaceNonPrintable)(text.data, text.size, replacement, out);
}

}  // namespace texttools
