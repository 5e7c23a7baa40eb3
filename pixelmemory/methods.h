// The functions behind PixelMemoryPlugin's method tables, each in the calling form the host uses for its
// declaration: memory blocks, pictures and arrays as pointers (null for nil), integers as int32, a
// boolean argument as an int32 slot that is true when its low byte is non-zero, a boolean result as
// int32 0 or 1, a picture result a new picture or null.
//
// The members of a family differ only in their layout or channel, a template argument; the method table
// instantiates each member it registers (to_picture.cpp and from_picture.cpp provide them).
#pragma once

#include <cstdint>

#include "pixelmemory/layouts.h"

namespace pixelmemory::methods {

// The picture byte of each single channel.
enum class Channel { Blue = 0, Green = 1, Red = 2 };

// Memory block to new picture (global methods).
template <Layout L>
void* MemoryblockToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height);
void* MemoryblockARGBToPictureEndian(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t littleEndian);
void* MemoryblockGrayToPicture(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                               std::int32_t pixelByteSize);
void* MemoryblockGrayToPictureScaled(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, std::int32_t red, std::int32_t blue,
                                     std::int32_t green);
void* MemoryblockGrayToPictureTables(void* source, std::int32_t offset, std::int32_t width, std::int32_t height,
                                     std::int32_t pixelByteSize, void* red, void* blue, void* green);

// Picture into memory block (methods of Picture: the picture comes first). The layouts without an alpha
// byte take no AlphaValue.
template <Layout L>
std::int32_t CopyToMemoryblock(void* picture, void* destination, std::int32_t offset);
template <Layout L>
std::int32_t CopyWithAlphaToMemoryblock(void* picture, void* destination, std::int32_t offset,
                                        std::int32_t alphaValue);
std::int32_t CopyARGBToMemoryblockEndian(void* picture, void* destination, std::int32_t offset,
                                         std::int32_t littleEndian, std::int32_t alphaValue);
template <Channel C>
std::int32_t CopyChannelToMemoryblock(void* picture, void* destination, std::int32_t offset,
                                      std::int32_t pixelByteSize);

// A boolean argument: true when its low byte is non-zero (0x100 is false).
constexpr bool IsTrue(std::int32_t booleanArgument) { return (booleanArgument & 0xFF) != 0; }

}  // namespace pixelmemory::methods
