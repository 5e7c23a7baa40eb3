// The host's objects as the simulated host keeps them: reference counted, each with a kind, found by the
// address that plug-ins hold. Strings live here; pictures and graphics objects in pictures.h, memory
// blocks and integer arrays in memory_objects.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/abi.h"
#include "testhost/platform.h"

namespace testhost {

enum class ObjectKind { String, Picture, Graphics, MemoryBlock, IntegerArray };
const char* ObjectKindName(ObjectKind kind);

class HostObject {
  public:
    explicit HostObject(ObjectKind kind) : kind_(kind) {}
    virtual ~HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    ObjectKind kind() const { return kind_; }
    // False when the system refused the object's memory; such an object is never registered.
    virtual bool valid() const { return true; }
    // The address that plug-ins receive and pass back.
    virtual const void* handle() const = 0;
    // Appends one line per damage a plug-in did to host-private parts of the object.
    virtual void CheckIntegrity(std::vector<std::string>& problems) const = 0;
    // The same as the object is freed, with what must be over by then (description locks).
    virtual void CheckBeforeFree(std::vector<std::string>& problems) const { CheckIntegrity(problems); }
    // Locks a plug-in takes and must end within its call (a picture's description locks).
    virtual int LockCount() const { return 0; }
    // One line for reports: kind, address, contents, references.
    virtual std::string Describe() const = 0;

    std::uint64_t serial = 0;  // order of creation, never reused
    std::int32_t references = 1;

  private:
    ObjectKind kind_;
};

// What the host keeps in the parts of a string record that are its own. A plug-in that changes them has
// written outside the text.
inline constexpr std::int32_t kStringReservedWord0 = 0x5EC0DE00;
inline constexpr std::int32_t kStringReservedWord2 = 0x5EC0DE02;
inline constexpr unsigned char kStorageLeadByte = 0xA5;  // storage[0], before the text

class StringObject final : public HostObject {
  public:
    static constexpr ObjectKind kKind = ObjectKind::String;
    // A string holding a copy of `bytes`. With `guarded`, the terminating zero byte is the last byte
    // before a no-access page, so that reading one byte further faults.
    StringObject(std::string_view bytes, std::uint32_t encoding, bool guarded);
    ~StringObject() override;

    bool valid() const override { return storage_ != nullptr; }
    hostabi::HostString* record() { return &record_; }
    const void* handle() const override { return &record_; }
    // The text as the host laid it out (its own storage pointer and length, whatever the record says now).
    std::string_view text() const {
        return {reinterpret_cast<const char*>(storage_ + 1), static_cast<std::size_t>(length_)};
    }
    std::uint32_t encoding;

    void CheckIntegrity(std::vector<std::string>& problems) const override;
    std::string Describe() const override;

  private:
    hostabi::HostString record_{};
    unsigned char* storage_ = nullptr;
    std::int32_t length_ = 0;
    platform::GuardedMapping mapping_;
    std::unique_ptr<unsigned char[]> heapStorage_;
};

// Bytes for reports: printable ASCII as it is, everything else as \xNN, long texts shortened.
std::string QuoteBytes(std::string_view bytes);
// An address for reports, as 0x… hex digits.
std::string Address(const void* address);
std::string HexBytes(std::string_view bytes);
// "1 reference", "2 references": a count with its noun.
std::string Counted(int count, std::string_view noun);

class ObjectRegistry {
  public:
    // Takes the object, gives it the next serial number and returns it.
    HostObject* Add(std::unique_ptr<HostObject> object);
    HostObject* Find(const void* handle) const;
    StringObject* FindString(const void* handle) const { return FindKind<StringObject>(handle); }
    // The live object at `handle` if it is of type T (a subclass with a kKind), else null.
    template <typename T>
    T* FindKind(const void* handle) const {
        HostObject* object = Find(handle);
        return object != nullptr && object->kind() == T::kKind ? static_cast<T*>(object) : nullptr;
    }
    // Destroys the object; its address is remembered as released until a new object takes it.
    void Remove(const void* handle);
    bool WasReleased(const void* handle) const { return released_.count(handle) != 0; }

    std::size_t size() const { return objects_.size(); }
    std::uint64_t lastSerial() const { return nextSerial_ - 1; }
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& [handle, object] : objects_) visit(*object);
    }

  private:
    std::unordered_map<const void*, std::unique_ptr<HostObject>> objects_;
    std::unordered_set<const void*> released_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace testhost
