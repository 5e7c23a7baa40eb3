// A loaded DLL's version resource, read the way Windows' file properties read it.
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/plugin_library.h"

namespace testhost {
namespace {

// One string of the US English, Unicode block that cmake/version.rc.in writes.
std::string StringValue(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) return {};
    return std::string(value, length - 1);  // the length counts the terminating zero
}

std::string NumericVersion(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) + "." +
           std::to_string(LOWORD(low));
}

}  // namespace

LibraryVersion PluginLibrary::Version() const {
    char file[MAX_PATH + 1];
    const DWORD pathLength = GetModuleFileNameA(static_cast<HMODULE>(handle_), file, sizeof file);
    if (pathLength == 0 || pathLength > MAX_PATH) return {};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    if (size == 0) return {};
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(file, 0, size, info.data())) return {};

    LibraryVersion version;
    version.fileVersion = StringValue(info, "FileVersion");
    version.productVersion = StringValue(info, "ProductVersion");
    version.productName = StringValue(info, "ProductName");
    version.description = StringValue(info, "FileDescription");
    version.copyright = StringValue(info, "LegalCopyright");
    // The numeric version of the fixed part must say the same as the strings: both are shown.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    if (VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength) &&
        fixedLength >= sizeof(VS_FIXEDFILEINFO)) {
        const std::string numeric = NumericVersion(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        if (numeric != version.fileVersion + ".0") version.fileVersion += " (numeric " + numeric + ")";
    }
    return version;
}

}  // namespace testhost
