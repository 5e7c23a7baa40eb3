// Allocation failures on demand, for test-only builds of the plug-ins (QZR_ALLOCATION_FAULTS): the
// platform layer counts every allocation and resize and can be told to fail the k-th one from now, and
// counts the blocks it handed out and got back, so that a test sees a method fail cleanly and leak
// nothing. A test drives it through the exports of allocation_faults.cpp, which only those builds have;
// the deliverables compile the no-ops below and export REALPluginMain alone.
#pragma once

namespace platform {

#if defined(QZR_ALLOCATION_FAULTS)
// Counts one allocation or resize; true when it is the one to fail.
bool AllocationFails();
// A block handed out (+1) or given back (-1).
void CountLiveBlocks(int change);
#else
constexpr bool AllocationFails() { return false; }
constexpr void CountLiveBlocks(int) {}
#endif

}  // namespace platform
