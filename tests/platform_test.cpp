// The platform layer's contract, the same on both builds: zero-filled fixed blocks, movable blocks that
// resize keeping their bytes and report their size, and bitmap geometry read from a picture's handle.
#include "host/platform.h"
#include "host/working_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include "host/abi.h"
#endif

namespace {

bool AllZero(const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    return std::all_of(p, p + count, [](unsigned char b) { return b == 0; });
}

TEST(PlatformHeap, FixedBlocksAreZeroFilled) {
    for (std::size_t size : {std::size_t{1}, std::size_t{10}, std::size_t{4096}, std::size_t{1} << 20}) {
        void* block = platform::AllocateZeroed(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_TRUE(AllZero(block, size)) << size;
        std::memset(block, 0xAB, size);  // the whole block is writable
        platform::ReleaseBlock(block);

        void* unfilled = platform::AllocateFixed(size);  // the same block, left as the heap gives it
        ASSERT_NE(unfilled, nullptr) << size;
        std::memset(unfilled, 0xAB, size);
        platform::ReleaseBlock(unfilled);
    }
    platform::ReleaseBlock(nullptr);
}

// A working block released dirty may come back as the spare of the next call: the bytes it promises
// zero-filled must still be zero, and two blocks alive at once must never share bytes.
TEST(WorkingMemory, ReusedBlocksAreZeroFilledPastWhatTheCallerWrites) {
    const std::size_t sizes[] = {1,
                                 4096,
                                 host::kSmallestSpareBlock - 1,
                                 host::kSmallestSpareBlock,
                                 3u << 20,
                                 host::kLargestSpareBlock,
                                 host::kLargestSpareBlock + 1};
    for (std::size_t size : sizes) {
        {
            host::WorkingBlock dirty(size, size);
            ASSERT_TRUE(dirty) << size;
            std::memset(dirty.data(), 0xCD, size);
        }
        {
            host::WorkingBlock half(size, size / 2);
            ASSERT_TRUE(half) << size;
            EXPECT_TRUE(AllZero(half.data() + size / 2, size - size / 2)) << size;
            std::memset(half.data(), 0xCD, size);
        }
        host::WorkingBlock zeroed(size);
        ASSERT_TRUE(zeroed) << size;
        EXPECT_TRUE(AllZero(zeroed.data(), size)) << size;
        host::WorkingBlock other(size, size);
        ASSERT_TRUE(other) << size;
        std::memset(other.data(), 0xCD, size);
        EXPECT_TRUE(AllZero(zeroed.data(), size)) << size;
    }
}

// A growing block moves from its inline bytes to the heap and into the spare (left dirty by an earlier
// block) and beyond what a spare may be: every byte written before stays, and a request no heap meets
// leaves it empty.
TEST(WorkingMemory, GrowingKeepsWhatWasWritten) {
    {
        host::WorkingBlock earlier(3u << 20, 3u << 20);
        ASSERT_TRUE(earlier);
        std::memset(earlier.data(), 0xCD, 3u << 20);
    }
    auto byteAt = [](std::size_t index) { return static_cast<unsigned char>(index * 7 + index / 251); };
    host::WorkingBlock block(16, 16);
    ASSERT_TRUE(block);
    std::size_t written = 0;
    for (std::size_t size : {std::size_t{16}, std::size_t{300}, std::size_t{100000}, host::kSmallestSpareBlock + 1,
                             std::size_t{3} << 20, host::kLargestSpareBlock + 1}) {
        ASSERT_TRUE(block.Grow(size, written)) << size;
        ASSERT_GE(block.capacity(), size);
        for (std::size_t i = 0; i < written; ++i) ASSERT_EQ(block.data()[i], byteAt(i)) << size << " at " << i;
        for (std::size_t i = written; i < size; ++i) block.data()[i] = byteAt(i);
        written = size;
    }
    EXPECT_FALSE(block.Grow(SIZE_MAX, written));
    EXPECT_FALSE(block);
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.capacity(), 0u);
}

// The spare left by a block a few bytes shorter than the next request is no block for it: neither a new
// block nor a grown one may be handed fewer bytes than asked for. (3000 bytes get no extra room against
// 4 KiB aliasing, so a new block of that size holds exactly that many.)
TEST(WorkingMemory, ASpareAFewBytesShortIsNotTaken) {
    constexpr std::size_t kSpare = 3000;
    for (const std::size_t shortBy : {1, 3, 8, 16}) {
        for (const bool grow : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "short by " << shortBy << (grow ? ", grown" : ", new"));
            const std::size_t wanted = kSpare + shortBy;
            // The holder takes whatever spare earlier blocks left, so that the next block is a new one of
            // exactly kSpare bytes, which becomes the spare.
            host::WorkingBlock holder(kSpare, kSpare);
            { host::WorkingBlock exact(kSpare, kSpare); }
            host::WorkingBlock block(grow ? 16 : wanted, grow ? 16 : wanted);
            ASSERT_TRUE(grow ? block.Grow(wanted, 16) : static_cast<bool>(block));
            EXPECT_GE(block.capacity(), wanted);
            std::memset(block.data(), 0xCD, wanted);
        }
    }
}

TEST(PlatformHeap, MovableBlocksGrowZeroFilledAndKeepTheirBytes) {
    platform::MovableBlock block = platform::AllocateMovable(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(platform::MovableSize(block), 16u);
    auto* bytes = static_cast<unsigned char*>(platform::LockMovable(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(AllZero(bytes, 16));
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i + 1);
    platform::UnlockMovable(block);

    for (std::size_t size : {std::size_t{100}, std::size_t{70000}, std::size_t{3} << 20}) {
        platform::MovableBlock grown = platform::ResizeMovable(block, size);
        ASSERT_NE(grown, nullptr) << size;
        block = grown;
        EXPECT_EQ(platform::MovableSize(block), size);
        bytes = static_cast<unsigned char*>(platform::LockMovable(block));
        ASSERT_NE(bytes, nullptr);
        for (int i = 0; i < 16; ++i) ASSERT_EQ(bytes[i], i + 1) << size;
        EXPECT_TRUE(AllZero(bytes + 16, size - 16)) << size;
        platform::UnlockMovable(block);
    }

    platform::MovableBlock shrunk = platform::ResizeMovable(block, 8);
    ASSERT_NE(shrunk, nullptr);
    block = shrunk;
    EXPECT_EQ(platform::MovableSize(block), 8u);
    bytes = static_cast<unsigned char*>(platform::LockMovable(block));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], i + 1);
    platform::UnlockMovable(block);
    platform::ReleaseMovable(block);

    EXPECT_EQ(platform::MovableSize(nullptr), 0u);
    EXPECT_EQ(platform::LockMovable(nullptr), nullptr);
    EXPECT_EQ(platform::ResizeMovable(nullptr, 10), nullptr);
    platform::ReleaseMovable(nullptr);
}

TEST(PlatformHeap, BlocksOfNoBytesHaveOneAndCanBeLocked) {
    // Windows' GlobalAlloc(GMEM_MOVEABLE, 0) makes a discarded block that GlobalLock cannot lock.
    void* fixed = platform::AllocateZeroed(0);
    ASSERT_NE(fixed, nullptr);
    platform::ReleaseBlock(fixed);

    platform::MovableBlock block = platform::AllocateMovable(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(platform::MovableSize(block), 1u);
    auto* bytes = static_cast<unsigned char*>(platform::LockMovable(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    bytes[0] = 'x';
    platform::UnlockMovable(block);

    // Resizing to 0 keeps a lockable block of one byte, the first byte kept.
    platform::MovableBlock grown = platform::ResizeMovable(block, 10);
    ASSERT_NE(grown, nullptr);
    platform::MovableBlock shrunk = platform::ResizeMovable(grown, 0);
    ASSERT_NE(shrunk, nullptr);
    block = shrunk;
    EXPECT_EQ(platform::MovableSize(block), 1u);
    bytes = static_cast<unsigned char*>(platform::LockMovable(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 'x');
    platform::UnlockMovable(block);
    platform::ReleaseMovable(block);
}

TEST(PlatformBitmap, NullHandleFails) {
    platform::BitmapInfo info{};
    EXPECT_FALSE(platform::ReadBitmap(nullptr, &info));
}

// A 3 × 2 bitmap of 24-bit pixels: rows are padded to 4 bytes, so 12 bytes apart.
TEST(PlatformBitmap, ReadsGeometryAndPixelAddress) {
#if defined(_WIN32)
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = 3;
    format.bmiHeader.biHeight = -2;  // top-down: row 0 first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    ASSERT_NE(handle, nullptr);
    void* bitmapHandle = handle;
#else
    std::vector<unsigned char> storage(24);
    void* pixels = storage.data();
    hostabi::NativeBitmap record{0, 3, 2, 12, 1, 24, pixels};
    void* bitmapHandle = &record;
#endif
    platform::BitmapInfo info{};
    ASSERT_TRUE(platform::ReadBitmap(bitmapHandle, &info));
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.rowBytes, 12);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(info.bits, pixels);
#if defined(_WIN32)
    DeleteObject(handle);
#endif
}

}  // namespace
