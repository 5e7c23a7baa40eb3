#include "host/services.h"

#include <atomic>
#include <optional>
#include <type_traits>

namespace host {
namespace {

// Written by REALPluginMain and read by every resolution. Relaxed atomics: the plain process-wide
// variable of the design, without a data race in C++.
constinit std::atomic<hostabi::HostResolver> gResolver{nullptr};

// The cached address of one host service, null until the resolver first answers for it. A null answer is
// not remembered, so a service that the host lacks is asked for again at the next call; once found, an
// address is never asked for again. Two threads resolving at once both store the same address.
template <typename Signature>
class HostCallback {
  public:
    explicit constexpr HostCallback(const char* name) : name_(name) {}

    Signature* Resolve() {
        void* address = address_.load(std::memory_order_relaxed);
        if (address == nullptr) {
            address = ResolveService(name_);
            address_.store(address, std::memory_order_relaxed);
        }
        return reinterpret_cast<Signature*>(address);
    }

  private:
    const char* name_;
    std::atomic<void*> address_{nullptr};
};

// Calls the service, or yields the zero of its result type when the host lacks it.
template <typename Signature, typename... Args>
auto Call(HostCallback<Signature>& callback, Args... args) {
    using Result = std::invoke_result_t<Signature*, Args...>;
    if (Signature* service = callback.Resolve()) return service(args...);
    if constexpr (!std::is_void_v<Result>) return Result{};
}

// Calls the service, or answers nothing when the host lacks it: for services whose zero is an answer.
// A service without a result answers whether it was called.
template <typename Signature, typename... Args>
auto CallIfOffered(HostCallback<Signature>& callback, Args... args) {
    using Result = std::invoke_result_t<Signature*, Args...>;
    Signature* service = callback.Resolve();
    if constexpr (std::is_void_v<Result>) {
        if (service != nullptr) service(args...);
        return service != nullptr;
    } else {
        return service != nullptr ? std::optional<Result>(service(args...)) : std::optional<Result>();
    }
}

// One cache per service; the macro keeps each name identical to the service it resolves.
#define HOST_CALLBACK(name) constinit HostCallback<hostabi::service::name> g##name{#name};
HOST_CALLBACK(PluginRegisterMethod)
HOST_CALLBACK(PluginRegisterClassExtension)
HOST_CALLBACK(REALGetRBVersion)
HOST_CALLBACK(REALLockObject)
HOST_CALLBACK(REALUnlockObject)
HOST_CALLBACK(newPicture)
HOST_CALLBACK(REALLockPictureDescription)
HOST_CALLBACK(unlockPictureDescription)
HOST_CALLBACK(pluginPictureGraphicsGetter)
HOST_CALLBACK(REALLoadObjectMethod)
HOST_CALLBACK(REALGetPropValueInt)
HOST_CALLBACK(memoryBlockGetPtr)
HOST_CALLBACK(RuntimeUBound)
HOST_CALLBACK(RuntimeDirectReadIntArray)
HOST_CALLBACK(REALBuildString)
HOST_CALLBACK(REALUnlockString)
HOST_CALLBACK(REALGetStringEncoding)
HOST_CALLBACK(REALConvertString)
HOST_CALLBACK(REALSetStringEncoding)
#undef HOST_CALLBACK

// Whether the host offers the service that gives back what another service hands out: without it the
// plug-in takes nothing (a reference, a description lock, a string), since it could not give it back.
template <typename Signature>
bool CanRelease(HostCallback<Signature>& release) {
    return release.Resolve() != nullptr;
}

}  // namespace

void SetResolver(hostabi::HostResolver resolver) { gResolver.store(resolver, std::memory_order_relaxed); }

void* ResolveService(const char* name) {
    hostabi::HostResolver resolver = gResolver.load(std::memory_order_relaxed);
    return resolver != nullptr ? resolver(name) : nullptr;
}

hostabi::service::PluginRegisterClassExtension* ResolvePluginRegisterClassExtension() {
    return gPluginRegisterClassExtension.Resolve();
}

void PluginRegisterMethod(MethodDefinition* definition) { Call(gPluginRegisterMethod, definition); }
void PluginRegisterClassExtension(ClassDefinition* definition) { Call(gPluginRegisterClassExtension, definition); }
double REALGetRBVersion() { return Call(gREALGetRBVersion); }
bool REALLockObject(void* object) { return CanRelease(gREALUnlockObject) && CallIfOffered(gREALLockObject, object); }
void REALUnlockObject(void* object) { Call(gREALUnlockObject, object); }
void* newPicture(std::int32_t width, std::int32_t height, std::int32_t depth) {
    return CanRelease(gREALUnlockObject) ? Call(gnewPicture, width, height, depth) : nullptr;
}
bool REALLockPictureDescription(void* picture, PictureDescription* description, std::uint32_t kind) {
    return CanRelease(gunlockPictureDescription) && Call(gREALLockPictureDescription, picture, description, kind);
}
void unlockPictureDescription(void* picture) { Call(gunlockPictureDescription, picture); }
void* pluginPictureGraphicsGetter(void* picture) {
    return CanRelease(gREALUnlockObject) ? Call(gpluginPictureGraphicsGetter, picture) : nullptr;
}
void* REALLoadObjectMethod(void* object, const char* declaration) {
    return Call(gREALLoadObjectMethod, object, declaration);
}
bool REALGetPropValueInt(void* object, const char* property, std::int32_t* value) {
    return Call(gREALGetPropValueInt, object, property, value);
}
void* memoryBlockGetPtr(void* block) { return Call(gmemoryBlockGetPtr, block); }
std::optional<std::int32_t> RuntimeUBound(void* array) { return CallIfOffered(gRuntimeUBound, array); }
std::optional<std::int32_t> RuntimeDirectReadIntArray(void* array, std::int32_t index) {
    return CallIfOffered(gRuntimeDirectReadIntArray, array, index);
}
HostString* REALBuildString(const void* bytes, std::int32_t length) { return Call(gREALBuildString, bytes, length); }
void REALUnlockString(HostString* string) { Call(gREALUnlockString, string); }
std::optional<std::uint32_t> REALGetStringEncoding(HostString* string) {
    return CallIfOffered(gREALGetStringEncoding, string);
}
HostString* REALConvertString(HostString* string, std::uint32_t encoding) {
    return Call(gREALConvertString, string, encoding);
}
bool OffersREALUnlockString() { return CanRelease(gREALUnlockString); }
bool REALSetStringEncoding(HostString* string, std::uint32_t encoding) {
    return CallIfOffered(gREALSetStringEncoding, string, encoding);
}
bool OffersREALSetStringEncoding() { return gREALSetStringEncoding.Resolve() != nullptr; }

}  // namespace host
