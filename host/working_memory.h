// Working memory of one method call, released on every path when the owner goes out of scope.
#pragma once

#include <cstddef>

#include "host/platform.h"

namespace host {

// A fixed, zero-filled heap block; empty when memory is short.
class WorkingBlock {
  public:
    explicit WorkingBlock(std::size_t bytes) : bytes_(static_cast<unsigned char*>(platform::AllocateZeroed(bytes))) {}
    ~WorkingBlock() { platform::ReleaseBlock(bytes_); }
    WorkingBlock(const WorkingBlock&) = delete;
    WorkingBlock& operator=(const WorkingBlock&) = delete;

    explicit operator bool() const { return bytes_ != nullptr; }
    unsigned char* data() const { return bytes_; }

  private:
    unsigned char* bytes_;
};

}  // namespace host
