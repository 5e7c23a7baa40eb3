#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "testhost/plugin_library.h"

namespace testhost {
namespace {

struct LoadedCopy {
    HMODULE module;
    std::string path;
};

// The copies this process loaded. Windows cannot delete a loaded image, so they are unloaded and
// deleted when the process ends, once no host can call them any more. A process that dies leaves its
// copies behind; the next process to load a plug-in deletes those (see DeleteCopiesOfEndedProcesses).
std::vector<LoadedCopy>& LoadedCopies() {
    static std::vector<LoadedCopy> copies;
    return copies;
}
std::mutex& LoadedCopiesMutex() {
    static std::mutex mutex;
    return mutex;
}

void DeleteLoadedCopies() {
    std::lock_guard lock(LoadedCopiesMutex());
    for (const LoadedCopy& copy : LoadedCopies()) {
        FreeLibrary(copy.module);
        DeleteFileA(copy.path.c_str());
    }
    LoadedCopies().clear();
}

// A path Windows can open. Under Wine a Unix path (/work/...) is mapped to its DOS name through Wine's
// own kernel32 export; without it, a leading '/' is read as the root of drive Z:, Wine's view of '/'.
std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    using DosNameFunction = WCHAR*(const char*);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto* toDosName = kernel != nullptr ? reinterpret_cast<DosNameFunction*>(
                                              reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")))
                                        : nullptr;
    if (toDosName != nullptr) {
        if (WCHAR* wide = toDosName(path.c_str())) {
            const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            std::string converted(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
            if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide, -1, converted.data(), size, nullptr, nullptr);
            HeapFree(GetProcessHeap(), 0, wide);
            if (size > 1) {
                converted.resize(static_cast<std::size_t>(size - 1));
                return converted;
            }
        }
    }
    return "Z:" + path;
}

constexpr char kCopyPrefix[] = "qzr-plugin-";

// Copies are named qzr-plugin-<process id>-<number>-<library name>. A copy whose process no longer runs
// is left over from a crash (a death test's child, for instance) and is deleted; copies of running
// processes are never touched, whatever state their load is in.
void DeleteCopiesOfEndedProcesses(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + kCopyPrefix + "*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const char* afterPrefix = found.cFileName + sizeof kCopyPrefix - 1;
        char* end = nullptr;
        const unsigned long owner = std::strtoul(afterPrefix, &end, 10);
        if (end == afterPrefix || *end != '-' || owner == GetCurrentProcessId()) continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
        if (process != nullptr) {
            DWORD exitCode = 0;
            const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
            CloseHandle(process);
            if (running) continue;
        }
        DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CopyToUniqueFile(const std::string& source, std::string* error) {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) {
        *error = "no temporary folder";
        return {};
    }
    static unsigned counter = 0;
    if (counter == 0) DeleteCopiesOfEndedProcesses(folder);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string copy = std::string(folder) + kCopyPrefix + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(++counter) + "-" + FileName(source);
        if (CopyFileA(source.c_str(), copy.c_str(), TRUE)) return copy;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            *error = "cannot copy " + source + " to " + copy + " (error " + std::to_string(GetLastError()) + ")";
            return {};
        }
    }
    *error = "no free temporary name for a copy of " + source;
    return {};
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    std::string ignored;
    if (error == nullptr) error = &ignored;
    std::lock_guard lock(LoadedCopiesMutex());
    const std::string copy = CopyToUniqueFile(WindowsPath(path), error);
    if (copy.empty()) return nullptr;
    HMODULE module = LoadLibraryA(copy.c_str());
    if (module == nullptr) {
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        DeleteFileA(copy.c_str());
        return nullptr;
    }
    if (LoadedCopies().empty()) std::atexit(DeleteLoadedCopies);
    LoadedCopies().push_back({module, copy});
    auto* entry =
        reinterpret_cast<PluginMainFunction*>(reinterpret_cast<void*>(GetProcAddress(module, "REALPluginMain")));
    if (entry == nullptr) {
        *error = path + " does not export REALPluginMain";
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(path, module, module, entry));
}

bool PluginLibrary::Contains(const void* address) const {
    HMODULE module = nullptr;
    return address != nullptr &&
           GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCSTR>(address), &module) &&
           module == static_cast<HMODULE>(handle_);
}

void* PluginLibrary::Export(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::uintptr_t PluginLibrary::Offset(const void* address) const {
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(base_);
}

std::string PluginPath(std::string_view name) { return PluginDirectory() + "/" + std::string(name) + ".dll"; }

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(WindowsPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace testhost
