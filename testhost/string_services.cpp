// The services on host objects: references, and building, reading and converting strings. Every pointer
// a plug-in passes is looked up among the live objects before it is used; a pointer that is not one is
// reported and answered with the service's zero.
#include "testhost/host_services.h"
#include "testhost/sim_host.h"

namespace testhost {

HostObject* SimHost::LiveObjectFor(const char* service, const void* handle) {
    HostObject* found = objects_.Find(handle);
    if (found == nullptr) {
        Violation(std::string(service) + "(" + Address(handle) + "): not a live host object" +
                  (objects_.WasReleased(handle) ? " (released earlier)" : ""));
    }
    return found;
}

void HostServices::REALLockObject(void* object) {
    SimHost* host = Current();
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    HostObject* found = host->LiveObjectFor("REALLockObject", object);
    if (found == nullptr || Fails(*host, "REALLockObject")) return;
    ++found->references;
}

void HostServices::REALUnlockObject(void* object) {
    SimHost* host = Current();
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    HostObject* found = host->LiveObjectFor("REALUnlockObject", object);
    if (found == nullptr || Fails(*host, "REALUnlockObject")) return;
    host->DropReference(*found);
}

hostabi::HostString* HostServices::REALBuildString(const void* bytes, std::int32_t length) {
    SimHost* host = Current();
    if (host == nullptr || length < 0) return nullptr;
    std::lock_guard lock(host->mutex_);
    if (Fails(*host, "REALBuildString")) return nullptr;
    if (bytes == nullptr && length != 0) {
        host->Violation("REALBuildString(null, " + std::to_string(length) + "): no bytes to copy");
        return nullptr;
    }
    return host->AddString({static_cast<const char*>(bytes), static_cast<std::size_t>(length)},
                           hostabi::TextEncodingNone);
}

void HostServices::REALUnlockString(hostabi::HostString* string) {
    SimHost* host = Current();
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    StringObject* found = host->LiveFor<StringObject>("REALUnlockString", string);
    if (found == nullptr || Fails(*host, "REALUnlockString")) return;
    host->DropReference(*found);
}

std::uint32_t HostServices::REALGetStringEncoding(hostabi::HostString* string) {
    SimHost* host = Current();
    if (host == nullptr || string == nullptr) return hostabi::TextEncodingNone;
    std::lock_guard lock(host->mutex_);
    const StringObject* found = host->LiveFor<StringObject>("REALGetStringEncoding", string);
    if (found == nullptr) return hostabi::TextEncodingNone;
    if (Fails(*host, "REALGetStringEncoding")) return 0;
    return found->encoding;
}

hostabi::HostString* HostServices::REALConvertString(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = Current();
    if (host == nullptr || string == nullptr) return nullptr;
    std::lock_guard lock(host->mutex_);
    if (Fails(*host, "REALConvertString")) return nullptr;
    const StringObject* found = host->LiveFor<StringObject>("REALConvertString", string);
    if (found == nullptr) return nullptr;
    const std::optional<std::string> converted = ConvertText(found->text(), found->encoding, encoding);
    return converted ? host->AddString(*converted, encoding) : nullptr;
}

void HostServices::REALSetStringEncoding(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = Current();
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    StringObject* found = host->LiveFor<StringObject>("REALSetStringEncoding", string);
    if (found == nullptr || Fails(*host, "REALSetStringEncoding")) return;
    if (!IsKnownEncoding(encoding)) {
        host->Violation("REALSetStringEncoding(" + Address(string) + ", " + std::to_string(encoding) +
                        "): not an encoding the host knows");
        return;
    }
    found->encoding = encoding;
}

}  // namespace testhost
