/*
 * Lays out a memory block's bytes with a patterned guard area behind them, and later compares that
 * area with the pattern to find out whether a plug-in wrote past the end. The constructor and
 * CheckIntegrity must agree on GuardByte and kGuardBytes.
 */
#include "testhost/memory_objects.h"

#include <cstring>
#include <new>

namespace testhost {
namespace {
// The guard byte at offset i after a block's end.
unsigned char GuardByte(std::size_t i) { return static_cast<unsigned char>(0x5B ^ (i * 37)); }
}  // namespace

MemoryBlockObject::MemoryBlockObject(std::string_view bytes, bool guarded) : HostObject(kKind), size_(bytes.size()) {
    const std::size_t total = size_ + kGuardBytes;
    if (guarded) {
        data_ = os::MapEndingAtGuardPage(total, mapping_);
    } else {
        heap_.reset(new (std::nothrow) unsigned char[total]);
        data_ = heap_.get();
    }
    // A null `data_` makes valid() false; CheckIntegrity reads through the pointer unchecked, so
    // it must not run on such a block.
    if (data_ == nullptr) return;
    if (size_ != 0) std::memcpy(data_, bytes.data(), size_);
    for (std::size_t i = 0; i < kGuardBytes; ++i) data_[size_ + i] = GuardByte(i);
}

MemoryBlockObject::~MemoryBlockObject() { os::Unmap(mapping_); }

void MemoryBlockObject::CheckIntegrity(std::vector<std::string>& problems) const {
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
        // The pattern changes with the offset (0x5B, then 0x7E), so a run of one repeated value
        // cannot match it throughout. Only the first difference is reported.
        if (data_[size_ + i] != GuardByte(i)) {
            problems.push_back("memory block " + Address(this) + ": guard byte " + std::to_string(i) + " after its " +
                               Counted(static_cast<std::int64_t>(size_), "byte") + " was written");
            return;
        }
    }
}

std::string MemoryBlockObject::Describe() const {
    return "memory block " + Address(this) + " of " + Counted(static_cast<std::int64_t>(size_), "byte") + " (" +
           Counted(references, "reference") + ")";
}

std::string IntegerArrayObject::Describe() const {
    return "integer array " + Address(this) + " of " + Counted(static_cast<std::int64_t>(values.size()), "element") +
           " (" + Counted(references, "reference") + ")";
}

}  // namespace testhost
