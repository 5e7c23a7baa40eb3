/*
 * Asks the system for whole pages plus one more and makes that last page inaccessible. A failure
 * in either step aborts the program, so a constructed block has its guard page.
 */
#include "tests/composer/guarded_block.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace composertest {
namespace {

std::size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedBlock::GuardedBlock(std::size_t capacity) {
    const std::size_t page = PageSize();
    // Protection works on whole pages, so the capacity is rounded up: with 4096-byte pages, 5000
    // becomes 8192 and 4096 stays 4096.
    const std::size_t usable = (capacity + page - 1) / page * page;
    mapped_ = usable + page;
#ifdef _WIN32
    base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, mapped_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD previous = 0;
    if (base_ == nullptr || !VirtualProtect(base_ + usable, page, PAGE_NOACCESS, &previous)) std::abort();
#else
    void* mapped = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) std::abort();
    base_ = static_cast<std::uint8_t*>(mapped);
    if (mprotect(base_ + usable, page, PROT_NONE) != 0) std::abort();
#endif
    guard_ = base_ + usable;
}

GuardedBlock::~GuardedBlock() {
#ifdef _WIN32
    // MEM_RELEASE demands size 0 and frees the whole reservation, guard page included.
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, mapped_);
#endif
}

}  // namespace composertest
