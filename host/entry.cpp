// The library's only export. Loading the library does nothing of the plug-in's own: all begins here.
#include "host/abi.h"
#include "host/registration.h"
#include "host/services.h"

#if defined(_WIN32)
#define QZR_EXPORT __declspec(dllexport)
#else
#define QZR_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QZR_EXPORT void REALPluginMain(hostabi::HostResolver resolver) {
    host::SetResolver(resolver);
    // Asked for directly rather than through a cached wrapper: it is called once, before anything else.
    // A host without it is not called through null; the methods are still offered to it.
    auto* registerPluginVersion =
        reinterpret_cast<hostabi::service::RegisterPluginVersion*>(host::ResolveService("RegisterPluginVersion"));
    if (registerPluginVersion != nullptr) registerPluginVersion(hostabi::kPluginInterfaceVersion);
    host::PluginEntry();
}
