// The services the simulated host offers a plug-in: plain functions with the signatures of
// hostabi::service, each serving the current SimHost. Split by what they serve: resolver.cpp (the
// resolver and registration), string_services.cpp (references and strings), picture_services.cpp
// (pictures and graphics objects), memory_services.cpp (memory blocks and integer arrays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/abi.h"
#include "testhost/services/service_controls.h"

namespace testhost {

class SimHost;

struct HostServices {
    static void* Resolve(const char* name);

    static void RegisterPluginVersion(std::int32_t version);
    static void PluginRegisterMethod(hostabi::MethodDefinition* definition);
    static void PluginRegisterClassExtension(hostabi::ClassDefinition* definition);
    static double REALGetRBVersion();

    static void REALLockObject(void* object);
    static void REALUnlockObject(void* object);
    static hostabi::HostString* REALBuildString(const void* bytes, std::int32_t length);
    static void REALUnlockString(hostabi::HostString* string);
    static std::uint32_t REALGetStringEncoding(hostabi::HostString* string);
    static hostabi::HostString* REALConvertString(hostabi::HostString* string, std::uint32_t encoding);
    static void REALSetStringEncoding(hostabi::HostString* string, std::uint32_t encoding);

    static void* newPicture(std::int32_t width, std::int32_t height, std::int32_t depth);
    static bool REALLockPictureDescription(void* picture, hostabi::PictureDescription* description, std::uint32_t kind);
    static void unlockPictureDescription(void* picture);
    static void* pluginPictureGraphicsGetter(void* picture);
    static void* REALLoadObjectMethod(void* object, const char* declaration);
    static bool REALGetPropValueInt(void* object, const char* property, std::int32_t* value);
    static void DrawPicture(void* graphics, void* picture, std::int32_t x, std::int32_t y, std::int32_t dw,
                            std::int32_t dh, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh);

    static void* memoryBlockGetPtr(void* block);
    static std::int32_t RuntimeUBound(void* array);
    static std::int32_t RuntimeDirectReadIntArray(void* array, std::int32_t index);

    // The current host, or null (also when called from a thread other than the host's, which the host
    // then reports). Defined in sim_host.h.
    static SimHost* Current();
    // Reports each problem as a violation.
    static void Report(SimHost& host, std::vector<std::string> problems);
    // Counts a call of `service` on `host`; true when the test made this call fail or withheld the
    // service.
    static bool Fails(SimHost& host, Service service);
    // ReadPluginText for a text that a service of `host` takes on every call (a property name, a
    // declaration): one that lies in a loaded library's image, which stays mapped for the process's
    // life, is checked for readability on its first read only, since a checked read costs a system
    // call (natively) or a server round trip (under Wine) that would outweigh the service itself.
    static std::optional<std::string> ReadCallText(SimHost& host, const char* text);
};

// Reads a zero-terminated text through a pointer a plug-in handed over, without trusting it; nothing
// when it cannot be read or has no terminator within `limit` bytes.
std::optional<std::string> ReadPluginText(const char* text, std::size_t limit = 1 << 16);

}  // namespace testhost
