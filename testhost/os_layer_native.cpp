#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "testhost/os_layer.h"

namespace testhost::os {
namespace {
std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
}  // namespace

unsigned char* MapEndingAtGuardPage(std::size_t bytes, GuardedMapping& mapping) {
    const std::size_t page = PageSize();
    // Rounding up to whole pages must not wrap: no such mapping could be had anyway.
    if (bytes > SIZE_MAX / 2) return nullptr;
    const std::size_t usable = (bytes + page - 1) / page * page;
    void* base = mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(base);
    if (mprotect(start + usable, page, PROT_NONE) != 0) {
        munmap(base, usable + page);
        return nullptr;
    }
    mapping = {base, usable + page};
    return start + usable - bytes;
}

void Unmap(const GuardedMapping& mapping) {
    if (mapping.base != nullptr) munmap(mapping.base, mapping.size);
}

bool ReadMemory(void* destination, const void* source, std::size_t size) {
    if (size == 0) return true;
    // The kernel reports an unreadable source as EFAULT instead of delivering a fault to us.
    iovec local{destination, size};
    iovec remote{const_cast<void*>(source), size};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied == static_cast<ssize_t>(size)) return true;
    if (copied < 0 && (errno == ENOSYS || errno == EPERM)) {
        // A sandbox without the system call: trust the pointer rather than refuse every read.
        std::memcpy(destination, source, size);
        return true;
    }
    return false;
}

}  // namespace testhost::os
