// The operating-system pieces that the simulated host needs beyond the standard library: memory whose
// end faults, reading memory through a pointer a plug-in handed over without trusting it, and which
// thread is running.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testhost::os {

// Whole pages followed by one page that faults on any access.
struct GuardedMapping {
    void* base = nullptr;
    std::size_t size = 0;  // mapped bytes, the guard page included
};

// Maps room for `bytes` bytes so that the last of them lies right before the guard page: an access one
// byte past them faults. Returns the first byte (null when the system refuses).
unsigned char* MapEndingAtGuardPage(std::size_t bytes, GuardedMapping& mapping);
void Unmap(const GuardedMapping& mapping);

// Copies `size` bytes from `source`, which may be any value a plug-in passed; false, instead of a
// fault, when some of those bytes cannot be read.
bool ReadMemory(void* destination, const void* source, std::size_t size);

// A number that tells the calling thread from every other thread alive.
#if defined(_WIN32)
std::uintptr_t CurrentThread();
#else
// The address of a thread's own variable: no call into the system, which every service pays for.
inline std::uintptr_t CurrentThread() {
    static thread_local char mark;
    return reinterpret_cast<std::uintptr_t>(&mark);
}
#endif

}  // namespace testhost::os
