// Memory for tests of code that must never reach past its buffer: room whose last byte is followed by a
// page that faults on any access (the simulated host's mapping), so that a read or write one byte too far
// crashes natively and in the 32-bit build under Wine alike. Under AddressSanitizer the bytes of the room
// outside the placed run are poisoned as well, so that natively a touch of them is reported even where
// they lie between the run and the guard page.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "testhost/os_layer.h"

#if defined(__SANITIZE_ADDRESS__)
#define QZR_TEST_POISONS_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZR_TEST_POISONS_MEMORY 1
#endif
#endif
#if defined(QZR_TEST_POISONS_MEMORY)
#include <sanitizer/asan_interface.h>
#endif

namespace support {

class GuardedBuffer {
  public:
    // Room for at most `capacity` bytes before the guard page.
    explicit GuardedBuffer(std::size_t capacity)
        : room_(testhost::os::MapEndingAtGuardPage(capacity, mapping_)), capacity_(capacity) {
        if (room_ == nullptr) {
            std::fprintf(stderr, "no guarded mapping of %zu bytes\n", capacity);
            std::abort();
        }
    }
    ~GuardedBuffer() {
        Unpoison();
        testhost::os::Unmap(mapping_);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    std::size_t capacity() const { return capacity_; }

    // The first of `size` bytes that are followed by `after` bytes and then the guard page
    // (size + after <= capacity): after = 0 ends the run at the guard, and 16 values of `after` give
    // the run every start alignment. Under AddressSanitizer the rest of the room is poisoned until the
    // next call.
    unsigned char* Place(std::size_t size, std::size_t after = 0) {
        if (size + after > capacity_) std::abort();
        unsigned char* run = room_ + capacity_ - after - size;
#if defined(QZR_TEST_POISONS_MEMORY)
        ASAN_POISON_MEMORY_REGION(room_, capacity_);
        ASAN_UNPOISON_MEMORY_REGION(run, size);
#endif
        return run;
    }

    // The whole room, every byte of it readable again: to fill it around a run, or to see what a call
    // left around one.
    unsigned char* Room() {
        Unpoison();
        return room_;
    }

  private:
    void Unpoison() {
#if defined(QZR_TEST_POISONS_MEMORY)
        ASAN_UNPOISON_MEMORY_REGION(room_, capacity_);
#endif
    }

    testhost::os::GuardedMapping mapping_;
    unsigned char* room_;
    std::size_t capacity_;
};

}  // namespace support
