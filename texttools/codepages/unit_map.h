// A constant-time map from 16-bit code units to bytes, built at compile time: one page of 256 bytes for
// each high byte that holds a key, and one shared page of the default value for every other high byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace texttools {

struct UnitMapping {
    char16_t unit;
    std::uint8_t value;
};

template <std::size_t KeyPages>
struct UnitMap {
    // Page 0 holds nothing but the default value.
    std::array<std::uint8_t, 256> pageOfHighByte{};
    std::array<std::array<std::uint8_t, 256>, KeyPages + 1> pages{};

    constexpr std::uint8_t operator[](char16_t unit) const { return pages[pageOfHighByte[unit >> 8]][unit & 0xFF]; }
};

// How many distinct high bytes the units of `mappings` have: the key pages of their map.
constexpr std::size_t CountKeyPages(std::span<const UnitMapping> mappings) {
    std::array<bool, 256> used{};
    std::size_t pages = 0;
    for (const UnitMapping& mapping : mappings) {
        if (!used[mapping.unit >> 8]) ++pages;
        used[mapping.unit >> 8] = true;
    }
    return pages;
}

// The map of `mappings`, where the first mapping of a unit wins; units without one map to `absent`.
template <std::size_t KeyPages>
constexpr UnitMap<KeyPages> BuildUnitMap(std::span<const UnitMapping> mappings, std::uint8_t absent) {
    UnitMap<KeyPages> map{};
    for (auto& page : map.pages) page.fill(absent);
    std::array<bool, 65536> mapped{};
    std::size_t nextPage = 1;
    for (const UnitMapping& mapping : mappings) {
        std::uint8_t& page = map.pageOfHighByte[mapping.unit >> 8];
        if (page == 0) page = static_cast<std::uint8_t>(nextPage++);
        if (mapped[mapping.unit]) continue;
        mapped[mapping.unit] = true;
        map.pages[page][mapping.unit & 0xFF] = mapping.value;
    }
    return map;
}

}  // namespace texttools
