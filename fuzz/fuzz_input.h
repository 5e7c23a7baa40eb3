// Reads a fuzzer's input as a sequence of choices: small numbers, integers from a table of the values
// that matter to sizes and lengths, and byte strings. Every read succeeds; an exhausted input reads as
// zeros and empty strings, so that every input, however short, is one well-defined case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return used_ == size_; }

    std::uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }

    // A number below `bound` (which is at least 1).
    std::size_t Below(std::size_t bound) { return Byte() % bound; }

    // An integer argument: mostly small, now and then one at an edge of the 32-bit range or of a size, or
    // any 32 bits. No two of the edges multiply to a size between 16 MiB and INT32_MAX, so that a layout
    // of two of them is either small or too large for a string, never a slow case of gigabytes.
    std::int32_t Integer() {
        static constexpr std::int32_t kEdges[] = {
            0, 1, 2, 3, 4, 5, 7, 8, 16, 46, 72, 76, 255, 256, 65536, -1, -2, -5,
            std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
            std::numeric_limits<std::int32_t>::max() - 1,
        };
        const std::uint8_t how = Byte();
        if (how < 160) return static_cast<std::int32_t>(how % 80);
        if (how < 248) return kEdges[Byte() % std::size(kEdges)];
        std::int32_t value = 0;
        for (int i = 0; i < 4; ++i) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 8 | Byte());
        return value;
    }

    // A byte string: a length byte and that many bytes (fewer when the input ends first). Lengths above
    // 200 take the rest of the input, so that long texts reach the wide kernels.
    std::string Bytes() {
        const std::size_t wanted = Byte();
        const std::size_t left = size_ - used_;
        const std::size_t length = wanted > 200 ? left : (wanted < left ? wanted : left);
        std::string bytes(reinterpret_cast<const char*>(data_ + used_), length);
        used_ += length;
        return bytes;
    }

    // Everything not read yet.
    std::string Rest() {
        std::string bytes(reinterpret_cast<const char*>(data_ + used_), size_ - used_);
        used_ = size_;
        return bytes;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

// Stops the run with a report; the fuzzer keeps the input that caused it.
[[noreturn]] inline void Fail(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(what.size()), what.data(), static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

}  // namespace fuzz
