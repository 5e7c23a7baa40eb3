// The exports of the test-only builds that make the platform layer's allocations fail (see
// allocation_faults.h). No call runs while a test sets or reads them, but they are atomics all the same:
// a test may run calls on several threads between them.
#include "host/allocation_faults.h"

#include <atomic>
#include <cstdint>

#include "host/working_memory.h"

#if defined(_WIN32)
#define QZR_TEST_EXPORT __declspec(dllexport)
#else
#define QZR_TEST_EXPORT __attribute__((visibility("default")))
#endif

namespace platform {
namespace {
constinit std::atomic<std::int32_t> gFailingAllocation{0};  // 1-based, among those counted since it was set
constinit std::atomic<std::int32_t> gAllocations{0};
constinit std::atomic<std::int32_t> gLiveBlocks{0};
}  // namespace

bool AllocationFails() {
    const std::int32_t number = gAllocations.fetch_add(1, std::memory_order_relaxed) + 1;
    return number == gFailingAllocation.load(std::memory_order_relaxed);
}

void CountLiveBlocks(int change) { gLiveBlocks.fetch_add(change, std::memory_order_relaxed); }

}  // namespace platform

// The `nth` allocation or resize from now fails (0: none); the count starts again from 0.
extern "C" QZR_TEST_EXPORT void QZRFailAllocation(std::int32_t nth) {
    platform::gFailingAllocation.store(nth, std::memory_order_relaxed);
    platform::gAllocations.store(0, std::memory_order_relaxed);
}

// The allocations and resizes since the last QZRFailAllocation, the failed one included.
extern "C" QZR_TEST_EXPORT std::int32_t QZRAllocationCount() {
    return platform::gAllocations.load(std::memory_order_relaxed);
}

// The blocks handed out and not given back, once the spare working block is given back: 0 when no call
// runs and nothing leaked.
extern "C" QZR_TEST_EXPORT std::int32_t QZRLiveBlocks() {
    host::ReleaseSpareBlock();
    return platform::gLiveBlocks.load(std::memory_order_relaxed);
}
