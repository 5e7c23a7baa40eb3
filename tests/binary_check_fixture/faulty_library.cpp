// A library built like a plug-in but with the faults the binary check exists to find: a function-local
// static with a dynamic initialiser, which the compiler guards, and on Windows an import that Windows XP
// does not have. It is never loaded.
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#define FIXTURE_EXPORT __declspec(dllexport)
#else
#include <ctime>
#define FIXTURE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

std::uint64_t Now() {
#if defined(_WIN32)
    return GetTickCount64();
#else
    return static_cast<std::uint64_t>(std::time(nullptr));
#endif
}

}  // namespace

extern "C" FIXTURE_EXPORT std::uint64_t REALPluginMain() {
    static const std::uint64_t first = Now();
    return first;
}
