/*
 * Gives the host guarded buffers, reads that fail instead of faulting, and thread numbers through
 * Win32. GuardedMapping carries the base address from MapEndingAtGuardPage to Unmap, which needs
 * it because the pointer handed out is usually not the start of the mapping.
 */
#include <windows.h>

#include <cstdint>

#include "testhost/os_layer.h"

namespace testhost::os {
namespace {
std::size_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}
}  // namespace

unsigned char* MapEndingAtGuardPage(std::size_t bytes, GuardedMapping& mapping) {
    const std::size_t page = PageSize();
    // Rounding up to whole pages must not wrap: no such mapping could be had anyway.
    if (bytes > SIZE_MAX / 2) return nullptr;
    const std::size_t usable = (bytes + page - 1) / page * page;
    void* base = VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) return nullptr;
    auto* start = static_cast<unsigned char*>(base);
    DWORD previous = 0;
    if (!VirtualProtect(start + usable, page, PAGE_NOACCESS, &previous)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
    }
    mapping = {base, usable + page};
    // With 4096-byte pages, 5000 bytes make usable 8192 and the result start + 3192, so one byte
    // past the buffer is the guard page's first.
    return start + usable - bytes;
}

void Unmap(const GuardedMapping& mapping) {
    // MEM_RELEASE gives back the whole reservation and requires a size of 0, so mapping.size is
    // not passed.
    if (mapping.base != nullptr) VirtualFree(mapping.base, 0, MEM_RELEASE);
}

bool ReadMemory(void* destination, const void* source, std::size_t size) {
    if (size == 0) return true;
    SIZE_T copied = 0;
    return ReadProcessMemory(GetCurrentProcess(), source, destination, size, &copied) && copied == size;
}

std::uintptr_t CurrentThread() { return GetCurrentThreadId(); }

}  // namespace testhost::os
