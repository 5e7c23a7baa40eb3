// Loading a built plug-in the way the host does, as a fresh instance every time.
//
// A plug-in keeps process-wide state (the resolver and the cached service addresses), so two loads of
// the same file must not share it: each load copies the file to a new temporary name and loads the
// copy. A library is never unloaded: the plug-ins keep a table that is never freed (the legacy method
// table), and unloading would hand it to the leak checker as lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/abi.h"

namespace testhost {

using PluginMainFunction = void(hostabi::HostResolver resolver);

// What a library says of itself in its version resource; a field it does not hold is empty.
struct LibraryVersion {
    std::string fileVersion;
    std::string productVersion;
    std::string productName;
    std::string description;
    std::string copyright;
};

class PluginLibrary {
  public:
    // Loads a fresh copy of the library at `path` and finds REALPluginMain; null, with `error` set,
    // when the file cannot be copied or loaded or lacks the export.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string* error);

    ~PluginLibrary() = default;  // the library stays loaded, see above
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return path_; }
    PluginMainFunction* entry() const { return entry_; }

    // Whether `address` lies in this instance's image (its code or static data, not its heap).
    bool Contains(const void* address) const;
    // The address of an export of this instance; null when it has none of that name.
    void* Export(const char* name) const;
    // `address` as an offset from the image's base: the same for the same record in every instance.
    std::uintptr_t Offset(const void* address) const;
    // On Windows, the loaded image's version resource (all fields empty when it has none). A shared
    // object carries no such resource: natively, the version of this build tree, which built it
    // (library_version_*.cpp).
    LibraryVersion Version() const;

  private:
    PluginLibrary(std::string libraryPath, void* handle, const void* base, PluginMainFunction* entryPoint)
        : path_(std::move(libraryPath)), handle_(handle), base_(base), entry_(entryPoint) {}

    std::string path_;
    void* handle_;
    const void* base_;
    PluginMainFunction* entry_;
};

// The folder of the built plug-ins of this build tree.
std::string PluginDirectory();
// The built library of plug-in `name` in PluginDirectory(), e.g. PluginPath("TextToolsPlugin").
std::string PluginPath(std::string_view name);
// Whether a file exists at `path` (Unix paths work on Windows too, see plugin_library_windows.cpp).
bool FileExists(const std::string& path);

}  // namespace testhost
