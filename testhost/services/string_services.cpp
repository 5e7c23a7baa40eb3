// The services on host objects: references, and building, reading and converting strings. Every pointer
// a plug-in passes is looked up among the live objects before it is used; a pointer that is not one is
// reported and answered with the service's zero. Here too the life of every object that the services and
// the test share: a new string, the last reference.
#include "testhost/services/host_services.h"
#include "testhost/sim_host.h"

namespace testhost {

// Builds a string object and gives it to `objects_`, which owns it from then on; callers get only
// the record that plug-ins see. The record's address is taken before the move, as `string` is null
// afterwards. Null means the object could not be made.
hostabi::HostString* SimHost::AddString(std::string_view bytes, std::uint32_t encoding) {
    std::unique_ptr<StringObject> string = StringObject::Make(bytes, encoding, options_.guardPages);
    if (string == nullptr) return nullptr;
    hostabi::HostString* record = string->record();
    objects_.Add(std::move(string));
    return record;
}

// Takes one reference away and, with the last, checks the object and removes it. After that
// `object` may no longer be used, so callers do everything that needs it beforehand.
void SimHost::DropReference(HostObject& object) {
    if (--object.references > 0) return;
    std::vector<std::string> problems;
    object.CheckBeforeFree(problems);
    for (std::string& problem : problems) Violation(std::move(problem));
    // A graphics object gives back the reference it holds to its picture.
    HostObject* picture = nullptr;
    // The picture has to be looked up while the graphics object still exists; its reference is
    // dropped only after the removal. Dropping it may in turn free the picture.
    if (object.kind() == ObjectKind::Graphics) picture = static_cast<GraphicsObject&>(object).picture(objects_);
    objects_.Remove(object.handle());
    if (picture != nullptr) DropReference(*picture);
}

// Accepts an object of any kind, hence the null `kind` in the report. The caller gets null for a
// handle that is not live and has to return without touching it.
HostObject* SimHost::LiveObjectFor(const char* service, const void* handle) {
    HostObject* found = objects_.Find(handle);
    if (found == nullptr) ReportNotLive(service, handle, nullptr);
    return found;
}

void SimHost::ReportNotLive(const char* service, const void* handle, const char* kind) {
    // With a `kind`, the handle may still be a live object of another kind, and the message then
    // names that one. Without it the lookup has already failed, so only an earlier release is left
    // to tell. A live object goes first, because an address can be in use again after a release.
    const HostObject* other = kind != nullptr ? objects_.Find(handle) : nullptr;
    Violation(std::string(service) + "(" + Address(handle) + "): not a live host " +
              (kind != nullptr ? kind : "object") +
              (other != nullptr               ? std::string(" but a ") + ObjectKindName(other->kind())
               : objects_.WasReleased(handle) ? " (released earlier)"
                                              : ""));
}

void HostServices::REALLockObject(void* object) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    HostObject* found = host->LiveObjectFor("REALLockObject", object);
    // The handle is checked first, so a dead pointer is reported even while the service is set to
    // fail, and such a call never reaches Fails.
    if (found == nullptr || Fails(*host, Service::REALLockObject)) return;
    ++found->references;
    host->RecordLockEvent(LockEvent::Kind::ReferenceTaken, object);
}

void HostServices::REALUnlockObject(void* object) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    HostObject* found = host->LiveObjectFor("REALUnlockObject", object);
    if (found == nullptr || Fails(*host, Service::REALUnlockObject)) return;
    // Recorded before the drop, which may free the object.
    host->RecordLockEvent(LockEvent::Kind::ReferenceReleased, object);
    host->DropReference(*found);
}

hostabi::HostString* HostServices::REALBuildString(const void* bytes, std::int32_t length) {
    SimHost* host = Current();
    if (host == nullptr) return nullptr;
    const ServiceTimer timed(*host);
    // A negative length must be caught before the cast to size_t below, where -1 would become an
    // enormous size.
    if (length < 0) {
        host->Violation("REALBuildString(" + Address(bytes) + ", " + std::to_string(length) + "): a negative length");
        return nullptr;
    }
    if (Fails(*host, Service::REALBuildString)) return nullptr;
    // Null with length 0 is allowed and builds an empty string; null with any other length has
    // nothing to copy from.
    if (bytes == nullptr && length != 0) {
        host->Violation("REALBuildString(null, " + std::to_string(length) + "): no bytes to copy");
        return nullptr;
    }
    // The new string carries no encoding; a plug-in that knows it sets it through
    // REALSetStringEncoding.
    return host->AddString({static_cast<const char*>(bytes), static_cast<std::size_t>(length)},
                           hostabi::TextEncodingNone);
}

void HostServices::REALUnlockString(hostabi::HostString* string) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    StringObject* found = host->LiveFor<StringObject>("REALUnlockString", string);
    if (found == nullptr || Fails(*host, Service::REALUnlockString)) return;
    host->DropReference(*found);
}

std::uint32_t HostServices::REALGetStringEncoding(hostabi::HostString* string) {
    SimHost* host = Current();
    // A null string is answered without a violation, unlike a non-null handle that is not a live
    // string.
    if (host == nullptr || string == nullptr) return hostabi::TextEncodingNone;
    const ServiceTimer timed(*host);
    const StringObject* found = host->LiveFor<StringObject>("REALGetStringEncoding", string);
    if (found == nullptr) return hostabi::TextEncodingNone;
    if (Fails(*host, Service::REALGetStringEncoding)) return 0;
    return found->encoding;
}

hostabi::HostString* HostServices::REALConvertString(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = Current();
    if (host == nullptr || string == nullptr) return nullptr;
    const ServiceTimer timed(*host);
    // Here the failure comes before the lookup, so a failing call says nothing about a bad handle.
    if (Fails(*host, Service::REALConvertString)) return nullptr;
    const StringObject* found = host->LiveFor<StringObject>("REALConvertString", string);
    if (found == nullptr) return nullptr;
    const std::optional<std::string> converted = ConvertText(found->text(), found->encoding, encoding);
    // The result is a separate string object, and the source keeps its bytes and its references.
    // Text that cannot be converted gives null and no violation.
    return converted ? host->AddString(*converted, encoding) : nullptr;
}

void HostServices::REALSetStringEncoding(hostabi::HostString* string, std::uint32_t encoding) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    StringObject* found = host->LiveFor<StringObject>("REALSetStringEncoding", string);
    if (found == nullptr || Fails(*host, Service::REALSetStringEncoding)) return;
    // An unknown encoding is refused as a whole: the string keeps the one it had.
    if (!IsKnownEncoding(encoding)) {
        host->Violation("REALSetStringEncoding(" + Address(string) + ", " + std::to_string(encoding) +
                        "): not an encoding the host knows");
        return;
    }
    // Only the label changes and the bytes stay as they are; REALConvertString is the one that
    // produces new bytes.
    found->encoding = encoding;
}

}  // namespace testhost
