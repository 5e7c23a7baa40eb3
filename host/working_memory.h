// Working memory of one method call, released on every path when the owner goes out of scope.
#pragma once

#include <cstddef>
#include <cstring>

#include "host/platform.h"

namespace host {

// A fixed, zero-filled heap block; empty when memory is short.
class WorkingBlock {
  public:
    explicit WorkingBlock(std::size_t bytes) : bytes_(static_cast<unsigned char*>(platform::AllocateZeroed(bytes))) {}
    // A block of `bytes` whose first `overwritten` the caller writes at once: only the rest is zero-filled,
    // so the bytes are the same as in a zero-filled block once written, without a pass that is undone.
    WorkingBlock(std::size_t bytes, std::size_t overwritten)
        : bytes_(static_cast<unsigned char*>(platform::AllocateFixed(bytes))) {
        if (bytes_ != nullptr && overwritten < bytes) std::memset(bytes_ + overwritten, 0, bytes - overwritten);
    }
    ~WorkingBlock() { platform::ReleaseBlock(bytes_); }
    WorkingBlock(const WorkingBlock&) = delete;
    WorkingBlock& operator=(const WorkingBlock&) = delete;

    explicit operator bool() const { return bytes_ != nullptr; }
    unsigned char* data() const { return bytes_; }

  private:
    unsigned char* bytes_;
};

}  // namespace host
