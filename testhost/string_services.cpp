// The services on host objects: references, and building, reading and converting strings. Every pointer
// a plug-in passes is looked up among the live objects before it is used; a pointer that is not one is
// reported and answered with the service's zero.
#include "testhost/sim_host.h"

namespace testhost {

// The handle is looked up and never dereferenced here, so a dangling pointer ends in a violation
// naming the service instead of a read of dead memory. The "(released earlier)" ending tells a use
// after release from other bad pointers.
HostObject* SimHost::LiveObjectFor(const char* service, const void* handle) {
    HostObject* found = objects_.Find(handle);
    if (found == nullptr) {
        Violation(std::string(service) + "(" + Address(handle) + "): not a live host object" +
                  (objects_.WasReleased(handle) ? " (released earlier)" : ""));
    }
    return found;
}

// Stricter than LiveObjectFor: an object of another kind, such as a live picture, is refused here
// too.
StringObject* SimHost::LiveStringFor(const char* service, const void* handle) {
    StringObject* found = objects_.FindString(handle);
    if (found == nullptr) {
        Violation(std::string(service) + "(" + Address(handle) + "): not a live host string" +
                  (objects_.WasReleased(handle) ? " (released earlier)" : ""));
    }
    return found;
}

void SimHost::ServeREALLockObject(void* object) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    HostObject* found = host->LiveObjectFor("REALLockObject", object);
    if (found == nullptr) return;
    // REALUnlockObject, or REALUnlockString for a string, takes this reference back through
    // DropReference.
    ++found->references;
}

void SimHost::ServeREALUnlockObject(void* object) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    HostObject* found = host->LiveObjectFor("REALUnlockObject", object);
    if (found == nullptr) return;
    // The object may be gone after this, so nothing may use it afterwards.
    host->DropReference(*found);
}

hostabi::HostString* SimHost::ServeREALBuildString(const void* bytes, std::int32_t length) {
    SimHost* host = current_;
    if (host == nullptr) return nullptr;
    std::lock_guard lock(host->mutex_);
    // Has to come before the cast to size_t below, which would turn -1 into an enormous length.
    if (length < 0) {
        host->Violation("REALBuildString(" + Address(bytes) + ", " + std::to_string(length) + "): a negative length");
        return nullptr;
    }
    // Null with length 0 passes and builds an empty string.
    if (bytes == nullptr && length != 0) {
        host->Violation("REALBuildString(null, " + std::to_string(length) + "): no bytes to copy");
        return nullptr;
    }
    // The length is explicit, so zero bytes within the text are kept. The result counts as raw
    // bytes until REALSetStringEncoding labels it.
    return host->AddString({static_cast<const char*>(bytes), static_cast<std::size_t>(length)},
                           hostabi::TextEncodingNone);
}

void SimHost::ServeREALUnlockString(hostabi::HostString* string) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    StringObject* found = host->LiveStringFor("REALUnlockString", string);
    if (found == nullptr) return;
    host->DropReference(*found);
}

std::uint32_t SimHost::ServeREALGetStringEncoding(hostabi::HostString* string) {
    SimHost* host = current_;
    // A null string is answered quietly, while a dead one is reported below. Both answers look the
    // same as that of a live string labelled None.
    if (host == nullptr || string == nullptr) return hostabi::TextEncodingNone;
    std::lock_guard lock(host->mutex_);
    const StringObject* found = host->LiveStringFor("REALGetStringEncoding", string);
    if (found == nullptr) return hostabi::TextEncodingNone;
    return found->encoding;
}

hostabi::HostString* SimHost::ServeREALConvertString(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = current_;
    if (host == nullptr || string == nullptr) return nullptr;
    std::lock_guard lock(host->mutex_);
    const StringObject* found = host->LiveStringFor("REALConvertString", string);
    if (found == nullptr) return nullptr;
    // For example, the UTF-8 bytes C3 A9 become a single '?' in ASCII, while a source labelled
    // None keeps its bytes whatever the target.
    const std::optional<std::string> converted = ConvertText(found->text(), found->encoding, encoding);
    // Null stands for an unknown encoding code, not for empty text: an empty conversion still
    // holds a value and yields a string.
    return converted ? host->AddString(*converted, encoding) : nullptr;
}

void SimHost::ServeREALSetStringEncoding(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = current_;
    if (host == nullptr) return;
    std::lock_guard lock(host->mutex_);
    StringObject* found = host->LiveStringFor("REALSetStringEncoding", string);
    if (found == nullptr) return;
    if (!IsKnownEncoding(encoding)) {
        host->Violation("REALSetStringEncoding(" + Address(string) + ", " + std::to_string(encoding) +
                        "): not an encoding the host knows");
        return;
    }
    // Changes the label only, for everyone who holds this string. The byte E9 labelled
    // WindowsLatin1 later converts to UTF-8 as C3 A9, but labelled None it would stay E9.
    found->encoding = encoding;
}

}  // namespace testhost
