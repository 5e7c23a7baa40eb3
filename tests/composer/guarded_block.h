// Memory for tests of code that must never reach past its buffer: a block whose last byte is followed
// by a page that cannot be read or written, so that the first byte too far faults on both platforms
// (natively AddressSanitizer also reports over-reads of ordinary heap blocks; under Wine only this does).
#pragma once

#include <cstddef>
#include <cstdint>

namespace composertest {

class GuardedBlock {
  public:
    // Room for at most `capacity` bytes before the guard page.
    explicit GuardedBlock(std::size_t capacity);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    // The last `size` bytes before the guard page (size <= capacity).
    std::uint8_t* Tail(std::size_t size) const { return guard_ - size; }

  private:
    std::uint8_t* base_ = nullptr;
    std::size_t mapped_ = 0;
    std::uint8_t* guard_ = nullptr;
};

}  // namespace composertest
