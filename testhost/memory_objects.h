// Memory blocks and integer arrays as the simulated host keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testhost/objects.h"
#include "testhost/os_layer.h"

namespace testhost {

// A block of raw bytes, reached by plug-ins only through memoryBlockGetPtr. Its bytes are followed by
// guard bytes that a plug-in must leave alone and, when guarded, by a no-access page.
class MemoryBlockObject final : public HostObject {
  public:
    static constexpr ObjectKind kKind = ObjectKind::MemoryBlock;
    static constexpr std::size_t kGuardBytes = 16;
    MemoryBlockObject(std::string_view bytes, bool guarded);
    ~MemoryBlockObject() override;

    bool valid() const override { return data_ != nullptr; }
    const void* handle() const override { return this; }
    unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view bytes() const { return {reinterpret_cast<const char*>(data_), size_}; }

    void CheckIntegrity(std::vector<std::string>& problems) const override;
    std::string Describe() const override;

  private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    os::GuardedMapping mapping_;
    std::unique_ptr<unsigned char[]> heap_;
};

// What REALGetPropValueInt answers for a memory block's "Size": true with the block's size in bytes
// (the default), false (`told` off: a host that does not tell), or true with `reported` in the size's
// place (0 or below: a block whose size the host does not know; above it: a host that gets it wrong).
struct BlockSizeAnswer {
    bool told = true;
    std::optional<std::int32_t> reported;

    // The answer for a block of `size` bytes; nothing for false. A size the property cannot hold is not told.
    std::optional<std::int32_t> For(std::size_t size) const {
        if (!told) return std::nullopt;
        if (reported) return reported;
        if (size > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
        return static_cast<std::int32_t>(size);
    }
};

// An array of integers, read by plug-ins through RuntimeUBound and RuntimeDirectReadIntArray; every
// read of an element is counted.
class IntegerArrayObject final : public HostObject {
  public:
    static constexpr ObjectKind kKind = ObjectKind::IntegerArray;
    explicit IntegerArrayObject(std::vector<std::int32_t> elements)
        : HostObject(kKind), values(std::move(elements)), reads(values.size(), 0) {}

    const void* handle() const override { return this; }
    void CheckIntegrity(std::vector<std::string>&) const override {}
    std::string Describe() const override;

    std::vector<std::int32_t> values;
    std::vector<int> reads;  // per element
};

}  // namespace testhost
