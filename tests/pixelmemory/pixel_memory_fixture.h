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

#include "tests/support/declarations.h"
#include "tests/support/plugin_fixture.h"

namespace qzrtest {

namespace pixelmemory_declarations = declarations::pixelmemory;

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
