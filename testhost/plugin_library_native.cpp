#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testhost/plugin_library.h"

namespace testhost {
namespace {

std::string TemporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

// Copies `source` to a new file with a unique name; its path, or an empty string.
std::string CopyToUniqueFile(const std::string& source, std::string* error) {
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = "cannot open " + source + ": " + std::strerror(errno);
        return {};
    }
    // The library's name stays in the copy's, so that a sanitizer's report says which library it is.
    const std::size_t slash = source.find_last_of('/');
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    std::string copy = TemporaryDirectory() + "/qzr-XXXXXX-" + name;
    const int out = mkstemps(copy.data(), static_cast<int>(name.size() + 1));
    if (out < 0) {
        *error = "cannot create a temporary copy of " + source + ": " + std::strerror(errno);
        close(in);
        return {};
    }
    char buffer[1 << 16];
    bool ok = true;
    for (ssize_t got; ok && (got = read(in, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t written = 0; ok && written < got;) {
            const ssize_t n = write(out, buffer + written, static_cast<std::size_t>(got - written));
            if (n > 0)
                written += n;
            else
                ok = n < 0 && errno == EINTR;
        }
    }
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) {
        *error = "cannot copy " + source + " to " + copy;
        unlink(copy.c_str());
        return {};
    }
    return copy;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
    std::string ignored;
    if (error == nullptr) error = &ignored;
    const std::string copy = CopyToUniqueFile(path, error);
    if (copy.empty()) return nullptr;
    void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The mapping keeps the file's contents; the name is not needed once it is open.
    unlink(copy.c_str());
    if (handle == nullptr) {
        // The loader names the copy it was given; the error names the library asked for.
        const char* reason = dlerror();
        std::string why = reason != nullptr ? reason : "unknown error";
        if (why.starts_with(copy + ": ")) why.erase(0, copy.size() + 2);
        *error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    void* entry = dlsym(handle, "REALPluginMain");
    Dl_info info{};
    if (entry == nullptr || dladdr(entry, &info) == 0) {
        *error = path + " does not export REALPluginMain";
        return nullptr;  // left loaded: libraries are never unloaded
    }
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(path, handle, info.dli_fbase, reinterpret_cast<PluginMainFunction*>(entry)));
}

bool PluginLibrary::Contains(const void* address) const {
    Dl_info info{};
    return address != nullptr && dladdr(address, &info) != 0 && info.dli_fbase == base_;
}

void* PluginLibrary::Export(const char* name) const { return dlsym(handle_, name); }

std::uintptr_t PluginLibrary::Offset(const void* address) const {
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(base_);
}

std::string PluginPath(std::string_view name) { return PluginDirectory() + "/" + std::string(name) + ".so"; }

bool FileExists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace testhost
