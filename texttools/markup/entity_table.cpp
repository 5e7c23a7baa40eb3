#include "texttools/markup/entity_table.h"

namespace texttools {
namespace {

// --- By name: a perfect hash over the name packed into two words -----------------------------------------
// A name of up to eight ASCII units, one byte each, low word first, zero-padded. Names hold no zero unit,
// so equal keys mean equal names of equal length.
struct NameKey {
    std::uint32_t low;
    std::uint32_t high;
    friend constexpr bool operator==(NameKey, NameKey) = default;
};

// The caller has checked that there are at most eight units, each from 1 to 0x7F.
template <typename Unit>
constexpr NameKey PackName(const Unit* units, std::size_t length) {
    NameKey key{};
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t unit = static_cast<std::uint8_t>(units[i]);
        if (i < 4) {
            key.low |= unit << (8 * i);
        } else {
            key.high |= unit << (8 * (i - 4));
        }
    }
    return key;
}
constexpr NameKey PackName(std::string_view name) { return PackName(name.data(), name.size()); }

constexpr int kSlotBits = 13;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

struct NameHash {
    std::uint32_t lowFactor;
    std::uint32_t highFactor;
    constexpr std::size_t Slot(NameKey key) const {
        return (key.low * lowFactor ^ key.high * highFactor) >> (32 - kSlotBits);
    }
};

// The first pair of factors, in a fixed sequence, under which no two names share a slot.
constexpr NameHash FindNameHash() {
    for (std::uint32_t attempt = 0; attempt < 4096; ++attempt) {
        const NameHash hash{0x9E3779B1u + 2u * attempt, 0x85EBCA77u + 0x2468ACEu * attempt};
        std::array<bool, kSlots> taken{};
        bool collides = false;
        for (const EntityRow& row : kEntityTable) {
            const std::size_t slot = hash.Slot(PackName(row.name));
            collides = taken[slot];
            if (collides) break;
            taken[slot] = true;
        }
        if (!collides) return hash;
    }
    return {0, 0};
}

constexpr NameHash kNameHash = FindNameHash();
static_assert(kNameHash.lowFactor != 0, "no collision-free name hash found: widen the search");

struct NameIndex {
    std::array<std::uint8_t, kSlots> rowPlusOneBySlot{};
    std::array<NameKey, kEntityTable.size()> keyOfRow{};
};

constexpr NameIndex kNameIndex = [] {
    NameIndex index{};
    for (std::size_t row = 0; row < kEntityTable.size(); ++row) {
        const NameKey key = PackName(kEntityTable[row].name);
        index.keyOfRow[row] = key;
        index.rowPlusOneBySlot[kNameHash.Slot(key)] = static_cast<std::uint8_t>(row + 1);
    }
    return index;
}();

}  // namespace

const EntityRow* FindEntityByName(const char16_t* name, std::size_t length) {
    if (length == 0 || length > kLongestEntityName) return nullptr;
    for (std::size_t i = 0; i < length; ++i) {
        if (name[i] == 0 || name[i] >= 0x80) return nullptr;  // no name holds it
    }
    const NameKey key = PackName(name, length);
    const std::uint8_t rowPlusOne = kNameIndex.rowPlusOneBySlot[kNameHash.Slot(key)];
    if (rowPlusOne == 0 || !(kNameIndex.keyOfRow[rowPlusOne - 1] == key)) return nullptr;
    return &kEntityTable[rowPlusOne - 1];
}

}  // namespace texttools
