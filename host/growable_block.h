// Working memory that grows: a movable heap block, locked while it is written, that a coder appends to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/platform.h"

namespace host {

// The size a growable block is resized to when `needed` bytes must fit: half as much again, and at least
// 1024 bytes more, so that a long output is copied a bounded number of times; nothing when `needed` itself
// exceeds `limit` or size_t. Never more than size_t can count.
constexpr std::optional<std::size_t> GrownBlockSize(std::uint64_t needed, std::uint64_t limit) {
    if (needed > limit || needed > SIZE_MAX) return std::nullopt;
    const std::uint64_t step = needed / 2 > 1024 ? needed / 2 : 1024;
    const std::uint64_t grown = needed + step;
    return static_cast<std::size_t>(grown > SIZE_MAX ? SIZE_MAX : grown);
}

class GrowableBlock {
  public:
    // A zero-filled block of `bytes`, holding at most `limit` bytes ever; empty when memory is short.
    GrowableBlock(std::size_t bytes, std::uint64_t limit) : limit_(limit), handle_(platform::AllocateMovable(bytes)) {
        Lock();
    }
    ~GrowableBlock() {
        if (bytes_ != nullptr) platform::UnlockMovable(handle_);
        platform::ReleaseMovable(handle_);
    }
    GrowableBlock(const GrowableBlock&) = delete;
    GrowableBlock& operator=(const GrowableBlock&) = delete;

    // False once the block could not be had or could not grow: the output is lost.
    explicit operator bool() const { return bytes_ != nullptr; }
    unsigned char* data() const { return bytes_; }
    std::size_t capacity() const { return capacity_; }

    // Makes room for `needed` bytes in all (kept bytes included). On failure the block is given up: it
    // reads as false from then on, and so does this call.
    bool Reserve(std::uint64_t needed) {
        if (bytes_ == nullptr) return false;
        if (needed <= capacity_) return true;
        platform::UnlockMovable(handle_);
        bytes_ = nullptr;
        const std::optional<std::size_t> grown = GrownBlockSize(needed, limit_);
        if (!grown) return false;
        platform::MovableBlock resized = platform::ResizeMovable(handle_, *grown);
        // Short of memory for the generous step: the least that fits.
        if (resized == nullptr && needed + 1024 < *grown) {
            resized = platform::ResizeMovable(handle_, static_cast<std::size_t>(needed + 1024));
        }
        if (resized == nullptr) return false;
        handle_ = resized;
        Lock();
        return bytes_ != nullptr && needed <= capacity_;
    }

  private:
    void Lock() {
        bytes_ = static_cast<unsigned char*>(platform::LockMovable(handle_));
        capacity_ = bytes_ != nullptr ? platform::MovableSize(handle_) : 0;
    }

    std::uint64_t limit_;
    platform::MovableBlock handle_;
    unsigned char* bytes_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace host
