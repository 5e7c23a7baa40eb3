// Natively a picture's pixels are a buffer of padded rows between canary bytes, and its bitmap handle is
// the address of the NativeBitmap record that describes them. Row 0 starts a page, as a DIB section's
// pixels do on Windows, so that the plug-ins meet the alignments they meet there (their speed depends on
// them); a guarded picture's rows instead end at the guard page.
#include <cstdint>
#include <new>

#include "testhost/pictures.h"

namespace testhost {
namespace {
constexpr std::size_t kTailBytes = 16;
constexpr std::size_t kHeadBytes = 16;
constexpr std::size_t kPageBytes = 4096;
// The most pixel memory one picture gets, as a host's allocation fails beyond what the machine has.
constexpr std::int64_t kLargestPixelBytes = std::int64_t{1} << 31;
}  // namespace

bool PictureBitmap::Create(std::int32_t pixelsPerRow, std::int32_t rows, std::int32_t bitsPerPixel,
                           std::int32_t extraRowPadding, bool withoutBits, bool guarded) {
    const std::int64_t padded = GdiRowBytes(pixelsPerRow, bitsPerPixel) + extraRowPadding;
    if (padded > INT32_MAX || padded * rows > kLargestPixelBytes) return false;  // both at most INT32_MAX
    const std::size_t size =
        kHeadBytes + static_cast<std::size_t>(padded) * static_cast<std::size_t>(rows) + kTailBytes;
    unsigned char* memory = nullptr;
    if (guarded) {
        memory = os::MapEndingAtGuardPage(size, mapping_);
    } else {
        heap_.reset(new (std::nothrow) unsigned char[size + kPageBytes]);
        if (heap_ != nullptr) {
            const auto start = reinterpret_cast<std::uintptr_t>(heap_.get()) + kHeadBytes;
            memory = heap_.get() + (kPageBytes - start % kPageBytes) % kPageBytes;
        }
    }
    if (memory == nullptr) return false;
    bits = memory + kHeadBytes;
    headBytes = kHeadBytes;
    width = pixelsPerRow;
    height = rows;
    depth = bitsPerPixel;
    rowBytes = static_cast<std::int32_t>(padded);
    tailBytes = kTailBytes;
    record_ = {0, width, height, rowBytes, 1, static_cast<std::uint16_t>(depth), withoutBits ? nullptr : bits};
    handle = &record_;
    return true;
}

PictureBitmap::~PictureBitmap() { os::Unmap(mapping_); }

void PictureBitmap::Draw(const PictureBitmap& source, std::int32_t x, std::int32_t y, std::int32_t dw, std::int32_t dh,
                         std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh) {
    DrawByPixels(source, *this, x, y, dw, dh, sx, sy, sw, sh);
}

}  // namespace testhost
