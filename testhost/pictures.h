// Pictures and graphics objects as the simulated host keeps them.
//
// A picture's pixels are stored row 0 first, `rowBytes` apart, as a real host's GDI bitmaps are: on
// Windows a top-down DIB section whose geometry the plug-in reads with GDI's own GetObjectA; natively a
// buffer described by a NativeBitmap record, whose address is the bitmap handle. Every byte of a row
// past its last pixel, a few bytes after the last row and (natively) a few before row 0 hold a canary
// that a plug-in must leave alone.
//
// Pixel values for tests are colours 0xRRGGBB; a 32-bit picture keeps its fourth byte in bits 24 to 31.
// Depths and how a colour is held:
//   32  blue, green, red, fourth byte          24  blue, green, red
//   16  5-5-5 in a little-endian word, red highest; read back with each channel's top bits repeated
//       below (v << 3 | v >> 2), as GDI widens it
//   8   an index into a grey palette (entry i is grey level i); a colour is stored as
//       (red + green + blue) / 3
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/abi.h"
#include "testhost/objects.h"
#include "testhost/os_layer.h"

namespace testhost {

// What a test asks of a new picture. The defaults are a plain 32-bit picture held as a GDI bitmap.
struct PictureSpec {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::int32_t depth = 32;  // 32, 24, 16 or 8
    // The kind that REALLockPictureDescription reports; the plug-ins accept only 7, a GDI bitmap.
    std::int32_t descriptionKind = 7;
    bool nullBitmapHandle = false;  // the description's bitmap handle is null
    // Windows only: the handle is one GDI does not know (a deleted bitmap's), so GetObjectA fails.
    // Natively every handle the host gives can be read; such a spec makes no picture there.
    bool unreadableBitmap = false;
    // The bitmap reports no pixel memory (bmBits null), as a device bitmap does; the host can still draw it.
    bool nullBits = false;
    // Natively, bytes added to every row beyond the 4-byte padding of GDI. Windows has GDI's padding only.
    std::int32_t extraRowPadding = 0;
    // Natively, the bmWidthBytes the bitmap record reports in place of the rows' length (a damaged
    // record; the rows stay as they are). GDI reports its own: such a spec makes no picture on Windows.
    std::optional<std::int32_t> reportedRowBytes;
    // What REALGetPropValueInt answers for "Width" and "Height": the size, another value, or false.
    bool widthReadable = true;
    bool heightReadable = true;
    std::optional<std::int32_t> reportedWidth;
    std::optional<std::int32_t> reportedHeight;
};

bool IsPictureDepth(std::int32_t depth);
// GDI's row length for `width` pixels of `depth` bits: whole 32-bit words (more than 32 bits hold for
// the widest pictures).
std::int64_t GdiRowBytes(std::int32_t width, std::int32_t depth);

// A pixel of `depth` bits at `pixel` as a colour, and a colour stored there (see the table above).
std::uint32_t ReadPixel(const unsigned char* pixel, std::int32_t depth);
void WritePixel(unsigned char* pixel, std::int32_t depth, std::uint32_t color);

// The pixel memory of a picture and the bitmap handle that describes it (picture_bitmap_native.cpp,
// picture_bitmap_windows.cpp).
class PictureBitmap {
  public:
    PictureBitmap() = default;
    ~PictureBitmap();
    PictureBitmap(const PictureBitmap&) = delete;
    PictureBitmap& operator=(const PictureBitmap&) = delete;

    // Allocates the pixels; false when the system refuses. `withoutBits`: the handle describes the
    // bitmap with a null bmBits.
    bool Create(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t extraRowPadding,
                bool withoutBits, bool guarded);
    // Draws the rectangle (sx, sy, sw, sh) of `source` into (x, y, dw, dh) of this bitmap, converting the
    // depth, as the host's graphics objects do. The same bitmap may be both.
    void Draw(const PictureBitmap& source, std::int32_t x, std::int32_t y, std::int32_t dw, std::int32_t dh,
              std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh);

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t rowBytes = 0;
    unsigned char* bits = nullptr;
    std::size_t tailBytes = 0;  // canary bytes after the last row, part of the pixel memory
    std::size_t headBytes = 0;  // canary bytes before row 0 (natively; a DIB section starts a page)
    void* handle = nullptr;     // the bitmap handle of a kind-7 description

  private:
#if defined(_WIN32)
    void* section_ = nullptr;       // HBITMAP of the DIB section that holds the pixels
    void* deviceBitmap_ = nullptr;  // HBITMAP without pixel memory, the handle of a picture without bits
#else
    hostabi::NativeBitmap record_{};
    os::GuardedMapping mapping_;
    std::unique_ptr<unsigned char[]> heap_;
#endif
};

#if defined(_WIN32)
// The handle of a bitmap that no longer exists: GDI refuses it, and never hands it out again (a reused
// handle slot gets a new handle value).
void* StaleBitmapHandle();
#endif

// Nearest-pixel drawing from pixel memory to pixel memory, clipped to both bitmaps: the native host's
// DrawPicture. As with GDI's BitBlt, a 32-bit pixel drawn from a 32-bit picture keeps its fourth byte,
// and one drawn from any other depth gets a fourth byte of 0.
void DrawByPixels(const PictureBitmap& source, PictureBitmap& destination, std::int32_t x, std::int32_t y,
                  std::int32_t dw, std::int32_t dh, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh);

// A picture's pixel memory as a test sees it.
struct PictureGeometry {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0;
    std::int32_t rowBytes = 0;
    const unsigned char* bits = nullptr;
    std::size_t tailBytes = 0;  // canary bytes after the last row
    std::size_t headBytes = 0;  // canary bytes before row 0
};

class PictureObject final : public HostObject {
  public:
    static constexpr ObjectKind kKind = ObjectKind::Picture;
    // A white picture (a zero fourth byte) with canaries in place; valid() is false when memory was refused.
    PictureObject(const PictureSpec& spec, bool guarded);

    bool valid() const override { return valid_; }
    const void* handle() const override { return this; }
    const PictureSpec& spec() const { return spec_; }
    PictureBitmap& bitmap() { return bitmap_; }
    const PictureBitmap& bitmap() const { return bitmap_; }

    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const;
    void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t color);
    // What REALLockPictureDescription writes: the kind, the handle, and the rest of the nine words.
    void FillDescription(hostabi::PictureDescription& description) const;

    std::int32_t descriptionLocks = 0;
    int LockCount() const override { return descriptionLocks; }
    void CheckIntegrity(std::vector<std::string>& problems) const override;
    void CheckBeforeFree(std::vector<std::string>& problems) const override;
    std::string Describe() const override;

  private:
    void FillCanaries();
    PictureSpec spec_;
    PictureBitmap bitmap_;
    hostabi::NativeBitmap recordAtCreation_{};  // natively, the bitmap record a plug-in must not change
    bool valid_ = false;
};

// The graphics object of a picture: it holds one reference to the picture while it lives. The picture
// is named by address and serial, not held by pointer: a plug-in that over-releases the picture frees it
// anyway, and the graphics object must then find it gone rather than touch freed memory.
class GraphicsObject final : public HostObject {
  public:
    static constexpr ObjectKind kKind = ObjectKind::Graphics;
    explicit GraphicsObject(const PictureObject& picture)
        : HostObject(kKind), picture_(picture.handle()), pictureSerial_(picture.serial) {}

    const void* handle() const override { return this; }
    // The picture drawn into, or null once it has been freed.
    PictureObject* picture(const ObjectRegistry& objects) const {
        PictureObject* found = objects.FindKind<PictureObject>(picture_);
        return found != nullptr && found->serial == pictureSerial_ ? found : nullptr;
    }
    void CheckIntegrity(std::vector<std::string>&) const override {}
    std::string Describe() const override;

  private:
    const void* picture_;
    std::uint64_t pictureSerial_;
};

// The fill of the bytes after a row's last pixel and after the last row: a different byte at each
// offset, so that a plug-in that copies a neighbour's byte over it is caught too.
inline unsigned char CanaryByte(std::size_t offset) { return static_cast<unsigned char>(0xA7 ^ (offset * 29)); }

}  // namespace testhost
