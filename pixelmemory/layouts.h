// The packed pixel layouts of memory blocks, each named by its bytes from the lowest address, and the
// one table that says which byte holds what. Both directions and every kernel read this table: a
// picture pixel is blue, green, red and a fourth byte, from the lowest address.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixelmemory {

// What one byte of a block pixel holds.
enum class BlockByte : std::uint8_t {
    Blue,
    Green,
    Red,
    Alpha,  // picture to block: the call's alpha value; block to picture: not read
    Kept,   // picture to block: not written, keeps what the block held; block to picture: not read
    None,   // past the end of a 3-byte pixel
};

struct PackedLayout {
    const char* name;
    int bytesPerPixel;  // 3 or 4
    BlockByte bytes[4];
};

// The layouts, in the order of the picture-to-block methods. The first six are also read from blocks.
enum class Layout : std::uint8_t { RGB, BGR, ARGB, ABGR, RGBA, BGRA, XRGB, XBGR, RGBX, BGRX };
inline constexpr std::size_t kLayoutCount = 10;
inline constexpr std::size_t kUnpackedLayoutCount = 6;  // RGB through BGRA

namespace byte_roles {
inline constexpr BlockByte B = BlockByte::Blue, G = BlockByte::Green, R = BlockByte::Red, A = BlockByte::Alpha,
                           X = BlockByte::Kept, N = BlockByte::None;
}  // namespace byte_roles

inline constexpr PackedLayout kLayouts[kLayoutCount] = {
    {"RGB", 3, {byte_roles::R, byte_roles::G, byte_roles::B, byte_roles::N}},
    {"BGR", 3, {byte_roles::B, byte_roles::G, byte_roles::R, byte_roles::N}},
    {"ARGB", 4, {byte_roles::A, byte_roles::R, byte_roles::G, byte_roles::B}},
    {"ABGR", 4, {byte_roles::A, byte_roles::B, byte_roles::G, byte_roles::R}},
    {"RGBA", 4, {byte_roles::R, byte_roles::G, byte_roles::B, byte_roles::A}},
    {"BGRA", 4, {byte_roles::B, byte_roles::G, byte_roles::R, byte_roles::A}},
    {"XRGB", 4, {byte_roles::X, byte_roles::R, byte_roles::G, byte_roles::B}},
    {"XBGR", 4, {byte_roles::X, byte_roles::B, byte_roles::G, byte_roles::R}},
    {"RGBX", 4, {byte_roles::R, byte_roles::G, byte_roles::B, byte_roles::X}},
    {"BGRX", 4, {byte_roles::B, byte_roles::G, byte_roles::R, byte_roles::X}},
};

constexpr const PackedLayout& LayoutOf(Layout layout) { return kLayouts[static_cast<std::size_t>(layout)]; }

// The picture pixel's byte index of a colour byte: blue 0, green 1, red 2; -1 for the others.
constexpr int PictureByteOf(BlockByte role) {
    switch (role) {
        case BlockByte::Blue: return 0;
        case BlockByte::Green: return 1;
        case BlockByte::Red: return 2;
        default: return -1;
    }
}

// The block byte that holds picture byte `pictureByte` (0 blue, 1 green, 2 red) in `layout`.
constexpr int BlockByteHolding(const PackedLayout& layout, int pictureByte) {
    for (int i = 0; i < layout.bytesPerPixel; ++i) {
        if (PictureByteOf(layout.bytes[i]) == pictureByte) return i;
    }
    return -1;
}

// Whether the layout has a byte that receives the call's alpha value.
constexpr bool LayoutHasAlpha(const PackedLayout& layout) {
    for (int i = 0; i < layout.bytesPerPixel; ++i) {
        if (layout.bytes[i] == BlockByte::Alpha) return true;
    }
    return false;
}

// Every layout holds each colour once, and its fourth byte only in the 4-byte layouts.
constexpr bool LayoutsAreComplete() {
    for (const PackedLayout& layout : kLayouts) {
        for (int channel = 0; channel < 3; ++channel) {
            if (BlockByteHolding(layout, channel) < 0) return false;
        }
        if ((layout.bytesPerPixel == 3) != (layout.bytes[3] == BlockByte::None)) return false;
    }
    return true;
}
static_assert(LayoutsAreComplete());

}  // namespace pixelmemory
