// PictureProbePlugin's methods as a test calls them: every operation of picture/ behind one host call,
// so that the fixture's bookkeeping (references, description locks, canaries, objects left alive) judges
// each operation on its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testhost/sim_host.h"
#include "tests/support/plugin_fixture.h"

namespace qzrtest {

// How PictureProbeLockQZR locks: LockPicture32, LockPicture24 or LockPicture32Converting.
enum class LockMode : std::int32_t { Strict32 = 0, Strict24 = 1, Converting32 = 2 };

// What a lock showed: the record's geometry and the pixels it reached, row after row without padding.
struct LockSeen {
    bool locked = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
    std::int32_t bytesPerPixel = 0;
    bool heldTheCopy = false;           // the record held a picture other than the one it was given
    bool clearAfterUnlock = false;      // two UnlockPicture calls left the record holding nothing
    std::vector<std::uint32_t> pixels;  // as 0xRRGGBB, the fourth byte of a 32-bit pixel in bits 24 to 31
};

class PictureProbeFixture : public PluginFixture {
  protected:
    PictureProbeFixture() : PluginFixture("PictureProbePlugin") {}

    static constexpr const char* kLock =
        "PictureProbeLockQZR(p as picture, mode as integer, info as memoryblock, size as integer) as boolean";
    static constexpr const char* kFill = "PictureProbeFillQZR(p as picture, mode as integer, c as color) as boolean";
    static constexpr const char* kConvert = "PictureProbeConvertQZR(p as picture) as picture";
    static constexpr const char* kRedraw = "PictureProbeRedrawQZR(p as picture, w as integer, h as integer) as picture";
    static constexpr const char* kWidth = "PictureProbeWidthQZR(p as picture) as integer";
    static constexpr const char* kHeight = "PictureProbeHeightQZR(p as picture) as integer";
    static constexpr const char* kCreate = "PictureProbeCreateQZR(w as integer, h as integer, c as color) as picture";
    static constexpr const char* kDraw =
        "PictureProbeDrawQZR(target as picture, source as picture, x as integer, y as integer, dw as integer, "
        "dh as integer, sx as integer, sy as integer, sw as integer, sh as integer)";
    static constexpr const char* kSum = "PictureProbeSumQZR(values() as integer) as integer";

    // Locks `p` in one clean call (a failure of the fixture's checks fails the test) and tells what the
    // record showed.
    LockSeen Lock(void* p, LockMode mode) {
        constexpr std::size_t kReportBytes = 6 * sizeof(std::int32_t);
        const std::size_t size = kReportBytes + 4 * PixelCount(p);
        void* block = Block(size);
        const testhost::CallResult r =
            host.Call(kLock, {testhost::Arg::Object(p), static_cast<std::int32_t>(mode), testhost::Arg::Object(block),
                              static_cast<std::int32_t>(size)});
        EXPECT_TRUE(r.clean) << r.report;
        LockSeen seen;
        seen.locked = r.boolean;
        const std::string bytes = host.MemoryBlockBytes(block);
        host.Release(block);
        if (!seen.locked) return seen;
        std::int32_t words[6];
        std::memcpy(words, bytes.data(), sizeof words);
        seen.width = words[0];
        seen.height = words[1];
        seen.rowBytes = words[2];
        seen.bytesPerPixel = words[3];
        seen.heldTheCopy = words[4] == 2;
        seen.clearAfterUnlock = words[5] == 1;
        const auto* pixel = reinterpret_cast<const unsigned char*>(bytes.data()) + kReportBytes;
        const std::size_t count = static_cast<std::size_t>(seen.width) * static_cast<std::size_t>(seen.height);
        for (std::size_t i = 0; i < count && kReportBytes + (i + 1) * seen.bytesPerPixel <= bytes.size(); ++i) {
            seen.pixels.push_back(testhost::ReadPixel(pixel, seen.bytesPerPixel * 8));
            pixel += seen.bytesPerPixel;
        }
        return seen;
    }

    // A picture's pixels as 0xRRGGBB, without a 32-bit picture's fourth byte.
    std::vector<std::uint32_t> Colors(const void* p) {
        std::vector<std::uint32_t> colors = host.Pixels(p);
        for (std::uint32_t& color : colors) color &= 0xFFFFFF;
        return colors;
    }

    std::size_t PixelCount(const void* p) {
        const testhost::PictureGeometry geometry = host.GeometryOf(p);
        return static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height);
    }
};

}  // namespace qzrtest
