// The services on host objects: references, and building, reading and converting strings. Every pointer
// a plug-in passes is looked up among the live objects before it is used; a pointer that is not one is
// reported and answered with the service's zero.
#include "testhost/sim_host.h"

namespace testhost {

void SimHost::ServeREALLockObject(void* object) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    HostObject* found = host->objects_.Find(object);
    if (found == nullptr) {
        host->Violation("REALLockObject(" + Address(object) + "): not a live host object" +
                        (host->objects_.WasReleased(object) ? " (released earlier)" : ""));
        return;
    }
    ++found->references;
}

void SimHost::ServeREALUnlockObject(void* object) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    HostObject* found = host->objects_.Find(object);
    if (found == nullptr) {
        host->Violation("REALUnlockObject(" + Address(object) + "): not a live host object" +
                        (host->objects_.WasReleased(object) ? " (released earlier)" : ""));
        return;
    }
    host->DropReference(*found);
}

hostabi::HostString* SimHost::ServeREALBuildString(const void* bytes, std::int32_t length) {
    SimHost* host = current_;
    if (host == nullptr || length < 0) return nullptr;
    std::lock_guard lock(host->mutex_);
    if (bytes == nullptr && length != 0) {
        host->Violation("REALBuildString(null, " + std::to_string(length) + "): no bytes to copy");
        return nullptr;
    }
    return host->AddString({static_cast<const char*>(bytes), static_cast<std::size_t>(length)},
                           hostabi::TextEncodingNone);
}

void SimHost::ServeREALUnlockString(hostabi::HostString* string) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    StringObject* found = host->objects_.FindString(string);
    if (found == nullptr) {
        host->Violation("REALUnlockString(" + Address(string) + "): not a live host string" +
                        (host->objects_.WasReleased(string) ? " (released earlier)" : ""));
        return;
    }
    host->DropReference(*found);
}

std::uint32_t SimHost::ServeREALGetStringEncoding(hostabi::HostString* string) {
    SimHost* host = current_;
    if (host == nullptr || string == nullptr) return hostabi::TextEncodingNone;
    std::lock_guard lock(host->mutex_);
    const StringObject* found = host->objects_.FindString(string);
    if (found == nullptr) {
        host->Violation("REALGetStringEncoding(" + Address(string) + "): not a live host string");
        return hostabi::TextEncodingNone;
    }
    return found->encoding;
}

hostabi::HostString* SimHost::ServeREALConvertString(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = current_;
    if (host == nullptr || string == nullptr) return nullptr;
    std::lock_guard lock(host->mutex_);
    const StringObject* found = host->objects_.FindString(string);
    if (found == nullptr) {
        host->Violation("REALConvertString(" + Address(string) + "): not a live host string");
        return nullptr;
    }
    const std::optional<std::string> converted = ConvertText(found->text(), found->encoding, encoding);
    return converted ? host->AddString(*converted, encoding) : nullptr;
}

void SimHost::ServeREALSetStringEncoding(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    StringObject* found = host->objects_.FindString(string);
    if (found == nullptr) {
        host->Violation("REALSetStringEncoding(" + Address(string) + "): not a live host string");
        return;
    }
    if (!IsKnownEncoding(encoding)) {
        host->Violation("REALSetStringEncoding(" + Address(string) + ", " + std::to_string(encoding) +
                        "): not an encoding the host knows");
        return;
    }
    found->encoding = encoding;
}

}  // namespace testhost
