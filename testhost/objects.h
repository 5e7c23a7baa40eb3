// The host's objects as the simulated host keeps them: reference counted, each with a kind, found by the
// address that plug-ins hold. Strings live here; pictures and graphics objects in pictures.h, memory
// blocks and integer arrays in memory_objects.h.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/abi.h"
#include "testhost/os_layer.h"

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
    // A string holding a copy of `bytes`, in one allocation with its storage. With `guarded`, the storage
    // is a mapping of its own whose terminating zero byte is the last byte before a no-access page, so
    // that reading one byte further faults. Null when the memory cannot be had.
    static std::unique_ptr<StringObject> Make(std::string_view bytes, std::uint32_t encoding, bool guarded);
    ~StringObject() override;
    static void operator delete(void* object) { std::free(object); }

    bool valid() const override { return storage_ != nullptr; }
    hostabi::HostString* record() { return &record_; }
    const void* handle() const override { return &record_; }
    // The text as the host laid it out (its own storage pointer and length, whatever the record says now).
    std::string_view text() const {
        return {reinterpret_cast<const char*>(storage_ + 1), static_cast<std::size_t>(length_)};
    }
    std::uint32_t encoding;

    void CheckIntegrity(std::vector<std::string>& problems) const override {
        const bool intact = record_.reserved0 == kStringReservedWord0 && record_.reserved2 == kStringReservedWord2 &&
                            record_.storage == storage_ && record_.length == length_ &&
                            storage_[0] == kStorageLeadByte && storage_[TerminatorIndex()] == 0;
        if (!intact) ReportDamage(problems);
    }
    void CheckBeforeFree(std::vector<std::string>& problems) const override { CheckIntegrity(problems); }
    std::string Describe() const override;

  private:
    void ReportDamage(std::vector<std::string>& problems) const;
    // Where the zero byte after the text is: past every length a string may have (INT32_MAX), so counted
    // in a size.
    std::size_t TerminatorIndex() const { return 1 + static_cast<std::size_t>(length_); }
    // The room after the object that the storage takes when it is not guarded.
    struct Trailing {
        std::size_t bytes;
    };
    static void* operator new(std::size_t size, Trailing trailing) noexcept {
        return std::malloc(size + trailing.bytes);
    }
    static void operator delete(void* object, Trailing) { std::free(object); }
    StringObject(std::string_view bytes, std::uint32_t encodingCode, unsigned char* storage,
                 const os::GuardedMapping& mapping)
        : HostObject(kKind),
          encoding(encodingCode),
          storage_(storage != nullptr ? storage : reinterpret_cast<unsigned char*>(this + 1)),
          length_(static_cast<std::int32_t>(bytes.size())),
          mapping_(mapping) {
        storage_[0] = kStorageLeadByte;
        if (!bytes.empty()) std::memcpy(storage_ + 1, bytes.data(), bytes.size());
        storage_[1 + bytes.size()] = 0;
        record_ = {kStringReservedWord0, storage_, kStringReservedWord2, length_};
    }

    hostabi::HostString record_{};
    unsigned char* storage_ = nullptr;
    std::int32_t length_ = 0;
    os::GuardedMapping mapping_;
};

inline std::unique_ptr<StringObject> StringObject::Make(std::string_view bytes, std::uint32_t encoding, bool guarded) {
    // A string's length is a 32-bit integer: a longer one is refused as a host without the memory does.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    // storage[0] is the host's own byte, the text follows, then one zero byte.
    const std::size_t storageSize = bytes.size() + 2;
    os::GuardedMapping mapping;
    unsigned char* storage = nullptr;
    if (guarded) {
        storage = os::MapEndingAtGuardPage(storageSize, mapping);
        if (storage == nullptr) return nullptr;
    }
    StringObject* object = new (Trailing{guarded ? 0 : storageSize}) StringObject(bytes, encoding, storage, mapping);
    if (object == nullptr) {
        os::Unmap(mapping);
        return nullptr;
    }
    return std::unique_ptr<StringObject>(object);
}

// Bytes for reports: printable ASCII as it is, everything else as \xNN, texts longer than `shown` bytes
// cut there and marked with "...".
std::string QuoteBytes(std::string_view bytes, std::size_t shown = 48);
// An address for reports, as 0x… hex digits.
std::string Address(const void* address);
std::string HexBytes(std::string_view bytes);
// "1 reference", "2 references": a count with its noun.
std::string Counted(std::int64_t count, std::string_view noun);

// The live objects by the address that plug-ins hold, and the addresses released since (to tell
// "released" from "never a host object" in reports): one open-addressing table probed linearly, so that
// adding, finding and releasing cost a hash and a probe or two. The live objects are also listed apart,
// so that visiting them costs what they are and not what the table remembers: a long run remembers tens
// of thousands of released addresses (AddressSanitizer's quarantine hands out a new one every time),
// and the host visits every live object twice a call.
class ObjectRegistry {
  public:
    ObjectRegistry() = default;
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    // Takes the object, gives it the next serial number and returns it.
    HostObject* Add(std::unique_ptr<HostObject> object) {
        if (2 * (live_.size() + released_ + 1) > slots_.size()) Rehash();
        object->serial = nextSerial_++;
        HostObject* added = object.release();
        const void* handle = added->handle();
        std::size_t i = Home(handle);
        while (slots_[i].handle != nullptr && slots_[i].handle != handle) i = (i + 1) & (slots_.size() - 1);
        // A live object never shares its address, so a slot found taken holds the address released earlier.
        if (slots_[i].handle != nullptr) --released_;
        slots_[i] = {handle, added, live_.size()};
        live_.push_back(added);
        return added;
    }
    HostObject* Find(const void* handle) const {
        const Slot* slot = handle != nullptr ? SlotOf(handle) : nullptr;
        return slot != nullptr ? slot->object : nullptr;
    }
    StringObject* FindString(const void* handle) const { return FindKind<StringObject>(handle); }
    // The live object at `handle` if it is of type T (a subclass with a kKind), else null.
    template <typename T>
    T* FindKind(const void* handle) const {
        HostObject* object = Find(handle);
        return object != nullptr && object->kind() == T::kKind ? static_cast<T*>(object) : nullptr;
    }
    // Destroys the object; its address is remembered as released until a new object takes it.
    void Remove(const void* handle) {
        Slot* slot = handle != nullptr ? SlotOf(handle) : nullptr;
        if (slot == nullptr || slot->object == nullptr) return;
        HostObject* object = std::exchange(slot->object, nullptr);
        // The last live object takes the place of the removed one in the list.
        HostObject* last = live_.back();
        if (last != object) {
            live_[slot->liveIndex] = last;
            SlotOf(last->handle())->liveIndex = slot->liveIndex;
        }
        live_.pop_back();
        ++released_;
        delete object;
    }
    bool WasReleased(const void* handle) const {
        const Slot* slot = handle != nullptr ? SlotOf(handle) : nullptr;
        return slot != nullptr && slot->object == nullptr;
    }

    std::size_t size() const { return live_.size(); }
    std::uint64_t lastSerial() const { return nextSerial_ - 1; }
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const HostObject* object : live_) visit(*object);
    }

  private:
    // An unused slot has a null handle; a released address keeps its handle with a null object.
    struct Slot {
        const void* handle = nullptr;
        HostObject* object = nullptr;
        std::size_t liveIndex = 0;  // where a live object is in live_
    };
    // The slot holding `handle` (live or released), or null.
    const Slot* SlotOf(const void* handle) const { return const_cast<ObjectRegistry*>(this)->SlotOf(handle); }
    Slot* SlotOf(const void* handle) {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = Home(handle);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].handle == handle) return &slots_[i];
            if (slots_[i].handle == nullptr) return nullptr;
        }
    }
    std::size_t Home(const void* handle) const {
        // Fibonacci hashing: the multiplication spreads the address bits that vary into the top ones.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> (64 - capacityBits_));
    }
    // Makes room for one more address: a larger table, or the same without the released addresses once
    // too many are remembered.
    void Rehash();

    std::vector<Slot> slots_;  // a power of two in size, at most half used
    unsigned capacityBits_ = 0;
    std::vector<HostObject*> live_;  // in no order
    std::size_t released_ = 0;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace testhost
