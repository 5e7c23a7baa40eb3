// Every size a string method computes from its arguments' lengths, as plain functions over sizes. Each is
// worked out in 64-bit arithmetic, so that no sum or product of int32 lengths can wrap on a 32-bit size_t,
// and each answers nothing when the size exceeds what one host string holds (INT32_MAX bytes) or what
// size_t can count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace texttools {

inline constexpr std::uint64_t kLargestHostString = INT32_MAX;

// `size` as a size_t, or nothing when it is beyond a host string's length.
constexpr std::optional<std::size_t> HostStringSize(std::uint64_t size) {
    if (size > kLargestHostString || size > SIZE_MAX) return std::nullopt;
    return static_cast<std::size_t>(size);
}

// A block of `textBytes` (at most a host string's length) plus `spareBytes`; nothing when either is out
// of range or the sum exceeds size_t.
constexpr std::optional<std::size_t> BlockSize(std::uint64_t textBytes, std::uint64_t spareBytes) {
    if (textBytes > kLargestHostString || spareBytes > kLargestHostString) return std::nullopt;
    const std::uint64_t total = textBytes + spareBytes;
    if (total > SIZE_MAX) return std::nullopt;
    return static_cast<std::size_t>(total);
}

// The number of bytes of a string result built from UTF-16 units: an odd count is raised to whole units.
constexpr std::optional<std::size_t> Utf16ResultCount(std::uint64_t count) { return HostStringSize(count + count % 2); }

// The total length of concatenated operands.
constexpr std::optional<std::size_t> ConcatenatedLength(std::span<const std::size_t> lengths) {
    std::uint64_t total = 0;
    for (std::size_t length : lengths) {
        total += length;
        if (total > kLargestHostString) return std::nullopt;
    }
    return static_cast<std::size_t>(total);
}

// The UTF-16 units of an output bound, `units` plus `growth` more; nothing when twice as many bytes
// exceed what size_t can count.
constexpr std::optional<std::size_t> GrownUnitCount(std::uint64_t units, std::uint64_t growth) {
    if (growth > UINT64_MAX - units) return std::nullopt;
    const std::uint64_t total = units + growth;
    if (total > SIZE_MAX / 2) return std::nullopt;
    return static_cast<std::size_t>(total);
}

// A working block for `length` bytes grown `factor` times plus `extra` (3 × length + 10 for URL escapes);
// nothing when size_t cannot count it. What is written into it must still pass HostStringSize.
constexpr std::optional<std::size_t> ScaledSize(std::uint64_t length, std::uint64_t factor, std::uint64_t extra) {
    if (length > kLargestHostString || factor > 16 || extra > kLargestHostString) return std::nullopt;
    const std::uint64_t total = length * factor + extra;
    if (total > SIZE_MAX) return std::nullopt;
    return static_cast<std::size_t>(total);
}

}  // namespace texttools
