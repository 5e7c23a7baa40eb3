// PixelMemoryPlugin loaded in a fresh simulated host for every test, with the declarations the tests call
// and helpers that speak in the bytes of blocks and the colours of pictures. Every call is expected to be
// clean (the host found no reference, lock, object or canary out of place); the fixture's TearDown fails
// a test that leaves an object alive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/plugin_fixture.h"

namespace qzrtest {

namespace pixelmemory_declarations {
// Tests pick a plugin entry point by the full text of one of these declarations and hand it, with
// an argument list, to ToPicture or FromPicture, which run it through the inherited host and check
// the host's bookkeeping around the result. Picture builds an input picture, Obj wraps an object
// pointer as an argument, and Bytes spells out block contents. Arguments must follow the order
// written in the string, since nothing here compares the two.
inline constexpr char kARGBToPicture[] =
    "MemoryblockARGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kABGRToPicture[] =
    "MemoryblockABGRtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kBGRAToPicture[] =
    "MemoryblockBGRAtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kRGBAToPicture[] =
    "MemoryblockRGBAtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kBGRToPicture[] =
    "MemoryblockBGRtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kRGBToPicture[] =
    "MemoryblockRGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
// Shares its method name with kARGBToPicture and differs only in the trailing boolean, so the name
// alone does not identify the method; the whole declaration does.
inline constexpr char kARGBEndianToPicture[] =
    "MemoryblockARGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "LittleEndian as boolean) as picture";
inline constexpr char kGreyToPicture[] =
    "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "PixelByteSize as integer) as picture";
// Blue stands before Green in this list, unlike the red, green, blue order of the palette
// functions, so arguments given in the usual order would swap those two channels.
inline constexpr char kScaledGreyToPicture[] =
    "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "PixelByteSize as integer, Red as integer, Blue as integer, Green as integer) as picture";
// Same name and same Red, Blue, Green order as the scaled form, but each of the three is an
// integer array instead of one number.
inline constexpr char kTableGreyToPicture[] =
    "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "PixelByteSize as integer, Red() as integer, Blue() as integer, Green() as integer) as picture";

// The copy declarations name only the destination side: the picture is the object the method is
// called on, and FromPicture passes it separately from the argument list.
inline constexpr char kCopyRGB[] = "CopyRGBtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyBGR[] = "CopyBGRtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyARGB[] =
    "CopyARGBtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
inline constexpr char kCopyABGR[] =
    "CopyABGRtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
inline constexpr char kCopyRGBA[] =
    "CopyRGBAtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
inline constexpr char kCopyBGRA[] =
    "CopyBGRAtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
inline constexpr char kCopyXRGB[] = "CopyXRGBtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyXBGR[] = "CopyXBGRtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyRGBX[] = "CopyRGBXtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyBGRX[] = "CopyBGRXtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
// LittleEndian comes before AlphaValue, so the alpha is the fourth argument here and the third in
// kCopyARGB.
inline constexpr char kCopyARGBEndian[] =
    "CopyARGBtoMemoryblockQZR(destination as memoryblock, offset as integer, LittleEndian as boolean, AlphaValue as "
    "integer) as boolean";
inline constexpr char kCopyR[] =
    "CopyRtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean";
inline constexpr char kCopyG[] =
    "CopyGtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean";
inline constexpr char kCopyB[] =
    "CopyBtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean";
}  // namespace pixelmemory_declarations

class PixelMemoryFixture : public PluginFixture {
  protected:
    PixelMemoryFixture() : PluginFixture("PixelMemoryPlugin") {}

    // A global method that makes a picture; the call must be clean.
    void* ToPicture(const char* declaration, std::vector<testhost::Arg> args) {
        const testhost::CallResult r = host.Call(declaration, std::move(args));
        EXPECT_TRUE(r.clean) << r.report;
        // A null picture is no failure here: it goes back to the test, which must check for it
        // when it expects a picture.
        if (r.object != nullptr) {
            EXPECT_EQ(host.RefCount(r.object), 1) << "the one reference of its creation, now the test's";
            EXPECT_EQ(host.DescriptionLocks(r.object), 0);
        }
        return r.object;
    }

    // A Picture method on `picture`; the call must be clean and leave the picture as it was.
    bool FromPicture(void* picture, const char* declaration, std::vector<testhost::Arg> args) {
        // Taken before the call because the comparison below needs the old pixels; `picture` must
        // therefore be a live picture even in a test that expects the method to refuse its other
        // arguments.
        const std::vector<std::uint32_t> before = host.Pixels(picture);
        const int references = host.RefCount(picture);
        const testhost::CallResult r =
            host.CallMethod("Picture", testhost::Arg::Object(picture), declaration, std::move(args));
        EXPECT_TRUE(r.clean) << r.report;
        EXPECT_EQ(host.Pixels(picture), before);
        // Compared with the count before the call, not with 1, so a test may hold further
        // references to the picture.
        EXPECT_EQ(host.RefCount(picture), references);
        EXPECT_EQ(host.DescriptionLocks(picture), 0);
        // Only handed back, never asserted, so the same helper serves calls expected to return
        // false.
        return r.boolean;
    }

    // A picture of `depth` bits with these colours (0xRRGGBB, row by row).
    void* Picture(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& colors,
                  std::int32_t depth = 32) {
        // Fields not set below keep the defaults of PictureSpec.
        testhost::PictureSpec spec;
        spec.width = width;
        spec.height = height;
        spec.depth = depth;
        // The qualified name selects the base class's overload that takes a spec.
        return PluginFixture::Picture(spec, colors);
    }
    using PluginFixture::Picture;

    static testhost::Arg Obj(void* object) { return testhost::Arg::Object(object); }
};

// Bytes written as a list of values, for blocks and expectations.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    // Taking ints lets a test write 0xEE without a narrowing error where char is signed; the cast
    // keeps the low eight bits. Zero bytes count like the others because the string carries its
    // length, so {0, 1, 0} gives three bytes.
    for (int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

}  // namespace qzrtest
