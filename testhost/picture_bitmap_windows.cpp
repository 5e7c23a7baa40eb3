// On Windows a picture's pixels are a top-down GDI DIB section, so that a plug-in's GetObjectA is GDI's
// own and its bmWidthBytes is GDI's padded stride; drawing is GDI's BitBlt or StretchBlt. A picture
// described without pixel memory carries a device bitmap's handle instead, for which GDI reports a null
// bmBits.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "testhost/pictures.h"

namespace testhost {
namespace {

constexpr std::size_t kMostTailBytes = 16;

// The bytes of the allocation that GDI made for the pixels left after the last row (the tail of its last
// page), so that canaries there are inside memory that belongs to the bitmap.
std::size_t BytesAfter(const unsigned char* end) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(end - 1, &region, sizeof region) != sizeof region) return 0;
    const auto* regionEnd = static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize;
    return regionEnd > end ? std::min<std::size_t>(static_cast<std::size_t>(regionEnd - end), kMostTailBytes) : 0;
}

}  // namespace

void* StaleBitmapHandle() {
    static void* const stale = [] {
        HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
        DeleteObject(bitmap);
        return static_cast<void*>(bitmap);
    }();
    return stale;
}

bool PictureBitmap::Create(std::int32_t pixelsPerRow, std::int32_t rows, std::int32_t bitsPerPixel, std::int32_t,
                           bool withoutBits, bool) {
    // BITMAPINFO with room for the 256 palette entries of an 8-bit picture: the grey levels.
    std::vector<unsigned char> storage(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = pixelsPerRow;
    info->bmiHeader.biHeight = -rows;  // top-down: row 0 first
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
    info->bmiHeader.biCompression = BI_RGB;
    if (bitsPerPixel == 8) {
        info->bmiHeader.biClrUsed = 256;
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<BYTE>(i);
            info->bmiColors[i] = {level, level, level, 0};
        }
    }
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section == nullptr || pixels == nullptr) {
        if (section != nullptr) DeleteObject(section);
        return false;
    }
    section_ = section;
    BITMAP geometry{};
    GetObjectA(section, sizeof geometry, &geometry);
    width = pixelsPerRow;
    height = rows;
    depth = bitsPerPixel;
    rowBytes = geometry.bmWidthBytes;
    bits = static_cast<unsigned char*>(pixels);
    tailBytes = BytesAfter(bits + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows));
    handle = section;
    if (withoutBits) {
        deviceBitmap_ = CreateBitmap(pixelsPerRow, rows, 1, static_cast<UINT>(bitsPerPixel), nullptr);
        if (deviceBitmap_ == nullptr) return false;
        handle = deviceBitmap_;
    }
    return true;
}

PictureBitmap::~PictureBitmap() {
    if (deviceBitmap_ != nullptr) DeleteObject(static_cast<HBITMAP>(deviceBitmap_));
    if (section_ != nullptr) DeleteObject(static_cast<HBITMAP>(section_));
}

void PictureBitmap::Draw(const PictureBitmap& source, std::int32_t x, std::int32_t y, std::int32_t dw, std::int32_t dh,
                         std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh) {
    HDC target = CreateCompatibleDC(nullptr);
    HDC from = &source == this ? target : CreateCompatibleDC(nullptr);
    if (target == nullptr || from == nullptr) {
        if (target != nullptr) DeleteDC(target);
        if (from != nullptr && from != target) DeleteDC(from);
        return;
    }
    HGDIOBJ targetBefore = SelectObject(target, static_cast<HBITMAP>(section_));
    HGDIOBJ fromBefore = from != target ? SelectObject(from, static_cast<HBITMAP>(source.section_)) : nullptr;
    if (dw == sw && dh == sh) {
        BitBlt(target, x, y, dw, dh, from, sx, sy, SRCCOPY);
    } else {
        SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, x, y, dw, dh, from, sx, sy, sw, sh, SRCCOPY);
    }
    GdiFlush();
    if (from != target) {
        SelectObject(from, fromBefore);
        DeleteDC(from);
    }
    SelectObject(target, targetBefore);
    DeleteDC(target);
}

}  // namespace testhost
