// The packed pixel layouts of memory blocks, each named by its bytes from the lowest address, and the
// one table that says which byte holds what and whether blocks of it are read. Both directions, every
// kernel and the kernel tables read this table: a picture pixel is blue, green, red and a fourth byte,
// from the lowest address.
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

// Every layout by name, each once: the enum below is made from this list, and so is each kernel file's
// instantiation of its kernels for every layout (kernel_list.h). A layout's row in kLayouts says the rest.
#define PIXELMEMORY_LAYOUTS(X) X(RGB) X(BGR) X(ARGB) X(ABGR) X(RGBA) X(BGRA) X(XRGB) X(XBGR) X(RGBX) X(BGRX)

#define PIXELMEMORY_LAYOUT_ENUMERATOR(name) name,
enum class Layout : std::uint8_t { PIXELMEMORY_LAYOUTS(PIXELMEMORY_LAYOUT_ENUMERATOR) };
#undef PIXELMEMORY_LAYOUT_ENUMERATOR
#define PIXELMEMORY_LAYOUT_ONE(name) +1
inline constexpr std::size_t kLayoutCount = 0 PIXELMEMORY_LAYOUTS(PIXELMEMORY_LAYOUT_ONE);
#undef PIXELMEMORY_LAYOUT_ONE

struct PackedLayout {
    const char* name;   // the enumerator's own spelling
    int bytesPerPixel;  // 3 or 4
    BlockByte bytes[4];
    bool readableFromBlock;  // a block-to-picture method reads it; otherwise it is only written
};

namespace byte_roles {
inline constexpr BlockByte B = BlockByte::Blue, G = BlockByte::Green, R = BlockByte::Red, A = BlockByte::Alpha,
                           X = BlockByte::Kept, N = BlockByte::None;
}  // namespace byte_roles

// One row per layout, in the enum's order (checked below). The X layouts keep the block's fourth byte,
// which no picture has to give back: they are written only.
inline constexpr PackedLayout kLayouts[kLayoutCount] = {
    {"RGB", 3, {byte_roles::R, byte_roles::G, byte_roles::B, byte_roles::N}, true},
    {"BGR", 3, {byte_roles::B, byte_roles::G, byte_roles::R, byte_roles::N}, true},
    {"ARGB", 4, {byte_roles::A, byte_roles::R, byte_roles::G, byte_roles::B}, true},
    {"ABGR", 4, {byte_roles::A, byte_roles::B, byte_roles::G, byte_roles::R}, true},
    {"RGBA", 4, {byte_roles::R, byte_roles::G, byte_roles::B, byte_roles::A}, true},
    {"BGRA", 4, {byte_roles::B, byte_roles::G, byte_roles::R, byte_roles::A}, true},
    {"XRGB", 4, {byte_roles::X, byte_roles::R, byte_roles::G, byte_roles::B}, false},
    {"XBGR", 4, {byte_roles::X, byte_roles::B, byte_roles::G, byte_roles::R}, false},
    {"RGBX", 4, {byte_roles::R, byte_roles::G, byte_roles::B, byte_roles::X}, false},
    {"BGRX", 4, {byte_roles::B, byte_roles::G, byte_roles::R, byte_roles::X}, false},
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

// What the kernels tell layouts apart by: each instruction set has its kernels for some kinds.
enum class LayoutKind : std::uint8_t {
    ThreeBytes,     // colours only
    FourWithAlpha,  // the fourth byte gets the call's alpha value (and is not read from a block)
    FourKeeping,    // the fourth byte keeps what the block held
};

constexpr LayoutKind KindOf(const PackedLayout& layout) {
    if (layout.bytesPerPixel == 3) return LayoutKind::ThreeBytes;
    return LayoutHasAlpha(layout) ? LayoutKind::FourWithAlpha : LayoutKind::FourKeeping;
}
constexpr LayoutKind KindOf(Layout layout) { return KindOf(LayoutOf(layout)); }

constexpr bool SameText(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return *a == *b;
}

#define PIXELMEMORY_LAYOUT_SPELLING(name) #name,
inline constexpr const char* kLayoutSpellings[kLayoutCount] = {PIXELMEMORY_LAYOUTS(PIXELMEMORY_LAYOUT_SPELLING)};
#undef PIXELMEMORY_LAYOUT_SPELLING

// Every row is its enumerator's, in order; every layout holds each colour once and, in the 4-byte
// layouts, one more byte: the alpha value or a kept byte.
constexpr bool LayoutsAreComplete() {
    for (std::size_t l = 0; l < kLayoutCount; ++l) {
        const PackedLayout& layout = kLayouts[l];
        if (!SameText(layout.name, kLayoutSpellings[l])) return false;
        if (layout.bytesPerPixel != 3 && layout.bytesPerPixel != 4) return false;
        int colours = 0;
        for (int i = 0; i < layout.bytesPerPixel; ++i) colours += PictureByteOf(layout.bytes[i]) >= 0 ? 1 : 0;
        if (colours != 3) return false;
        for (int channel = 0; channel < 3; ++channel) {
            if (BlockByteHolding(layout, channel) < 0) return false;
        }
        if ((layout.bytesPerPixel == 3) != (layout.bytes[3] == BlockByte::None)) return false;
    }
    return true;
}
static_assert(LayoutsAreComplete(), "a row of kLayouts out of the enum's order, or a colour missing or twice");

}  // namespace pixelmemory
