/*
 * Keeps the simulated pictures: converts pixels between depths, draws one pixel memory into
 * another and surrounds the pixels with canary bytes that later reveal stray writes.
 * PictureObject's constructor creates the bitmap, paints it white and then fills the canaries,
 * which CheckIntegrity compares afterwards. FillCanaries and CheckIntegrity must agree on every
 * offset given to CanaryByte, so a change to one needs the same change in the other. DrawByPixels
 * and the single-pixel accessors share ReadPixel and WritePixel, with 0xRRGGBB as the common form.
 */
#include "testhost/pictures.h"

#include <algorithm>
#include <cstring>

namespace testhost {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
// Fills the description's words past the kind and the handle: a host may write all nine.
constexpr hostabi::Word kDescriptionRoomFill = 0x0D5C0000;

// Repeating the top three bits below makes both ends exact: 31 becomes 248 | 7 = 255 and 0 stays
// 0, where a plain shift would stop at 248.
std::uint32_t Widen5(std::uint32_t value) { return value << 3 | value >> 2; }

}  // namespace

// Each accepted depth is a whole number of bytes, which the depth / 8 offsets below rely on.
bool IsPictureDepth(std::int32_t depth) { return depth == 32 || depth == 24 || depth == 16 || depth == 8; }

std::int64_t GdiRowBytes(std::int32_t width, std::int32_t depth) {
    // Three pixels of 24 bits are 72 bits: (72 + 31) / 32 gives 3 words, so 12 bytes. Widening
    // before the multiplication keeps very wide pictures from overflowing 32 bits.
    return (static_cast<std::int64_t>(width) * depth + 31) / 32 * 4;
}

std::uint32_t ReadPixel(const unsigned char* pixel, std::int32_t depth) {
    switch (depth) {
        // The fourth byte becomes unsigned before its shift, because 128 or more shifted by 24
        // does not fit a signed int.
        case 32: return pixel[0] | pixel[1] << 8 | pixel[2] << 16 | static_cast<std::uint32_t>(pixel[3]) << 24;
        case 24: return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
        case 16: {
            const std::uint32_t word = pixel[0] | pixel[1] << 8;
            // Bit 15 is masked away, so the words 0x7C00 and 0xFC00 both read as 0xFF0000.
            return Widen5(word & 0x1F) | Widen5(word >> 5 & 0x1F) << 8 | Widen5(word >> 10 & 0x1F) << 16;
        }
        // The multiplication copies the grey level into all three channels: 0x80 becomes 0x808080.
        case 8: return pixel[0] * 0x010101u;
    }
    // Any other depth reads as 0, and WritePixel stores nothing for it.
    return 0;
}

void WritePixel(unsigned char* pixel, std::int32_t depth, std::uint32_t color) {
    const std::uint32_t blue = color & 0xFF, green = color >> 8 & 0xFF, red = color >> 16 & 0xFF;
    switch (depth) {
        case 32: pixel[3] = static_cast<unsigned char>(color >> 24); [[fallthrough]];
        case 24:
            pixel[0] = static_cast<unsigned char>(blue);
            pixel[1] = static_cast<unsigned char>(green);
            pixel[2] = static_cast<unsigned char>(red);
            break;
        case 16: {
            // Each channel loses its low three bits: 0x123456 keeps 2, 6 and 10, which make the
            // word 0x08CA, and that reads back as 0x103152.
            const std::uint32_t word = (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
            pixel[0] = static_cast<unsigned char>(word);
            pixel[1] = static_cast<unsigned char>(word >> 8);
            break;
        }
        // Greys survive unchanged, but colours do not: 0xFF0000 is stored as 85 and reads back as
        // 0x555555.
        case 8: pixel[0] = static_cast<unsigned char>((red + green + blue) / 3); break;
    }
}

// Walks the visible destination pixels and looks up the source pixel for each, so enlarging
// repeats source pixels and shrinking skips some. A destination pixel whose source position lies
// outside the source keeps its old value.
void DrawByPixels(const PictureBitmap& source, PictureBitmap& destination, std::int32_t x, std::int32_t y,
                  std::int32_t dw, std::int32_t dh, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                  std::int32_t sh) {
    // Empty and negative sizes draw nothing, which also makes dw and dh valid divisors below.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // Drawing a picture into itself reads the source whole first, as GDI's does: from a snapshot.
    std::vector<unsigned char> snapshot;
    const unsigned char* sourceBits = source.bits;
    if (&source == &destination) {
        // The copy keeps the source's row length, padding included, so the same offset arithmetic
        // serves both cases.
        snapshot.assign(source.bits, source.bits + static_cast<std::size_t>(source.rowBytes) * source.height);
        sourceBits = snapshot.data();
    }
    // Only the destination columns and rows inside the destination are visited, counted in 64 bits: a
    // plug-in may ask for any size and position, and a rectangle of INT32_MAX columns costs what its
    // visible part does.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t{x});
    // With x = -5, dw = 10 and a destination 8 wide, columns 5 to 9 remain and land on pixels 0 to
    // 4.
    const std::int64_t endColumn = std::min<std::int64_t>(dw, std::int64_t{destination.width} - x);
    const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t{y});
    const std::int64_t endRow = std::min<std::int64_t>(dh, std::int64_t{destination.height} - y);
    // Returning here also keeps the vector's size below from being computed from a negative
    // difference.
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    // The source column of every visible destination column that is inside the source, or -1; nearest
    // pixel, as StretchBlt's COLORONCOLOR mode takes.
    std::vector<std::int64_t> fromColumn(static_cast<std::size_t>(endColumn - firstColumn), -1);
    for (std::int64_t column = firstColumn; column < endColumn; ++column) {
        // With sx = 0, sw = 2 and dw = 4, columns 0 to 3 take source columns 0, 0, 1 and 1. The
        // column counts from the unclipped left edge, so clipping does not shift the image.
        const std::int64_t fromX = sx + column * sw / dw;
        if (fromX >= 0 && fromX < source.width) fromColumn[static_cast<std::size_t>(column - firstColumn)] = fromX;
    }
    const std::int32_t sourcePixel = source.depth / 8, destinationPixel = destination.depth / 8;
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        const std::int64_t fromY = sy + row * sh / dh;
        if (fromY < 0 || fromY >= source.height) continue;
        const unsigned char* from = sourceBits + fromY * source.rowBytes;
        // y may be negative, but y + row is not, because firstRow skips the rows above the
        // destination.
        unsigned char* to = destination.bits + (y + row) * destination.rowBytes;
        for (std::int64_t column = firstColumn; column < endColumn; ++column) {
            const std::int64_t fromX = fromColumn[static_cast<std::size_t>(column - firstColumn)];
            if (fromX < 0) continue;
            WritePixel(to + (x + column) * destinationPixel, destination.depth,
                       ReadPixel(from + fromX * sourcePixel, source.depth));
        }
    }
}

PictureObject::PictureObject(const PictureSpec& spec, bool guarded) : HostObject(kKind), spec_(spec) {
    // Every early return leaves valid_ false. Pixels may be touched only when valid() is true,
    // since bitmap_.bits can still be null otherwise.
    if (spec.width <= 0 || spec.height <= 0 || !IsPictureDepth(spec.depth) || spec.extraRowPadding < 0) return;
#if defined(_WIN32)
    if (spec.reportedRowBytes) return;
#else
    if (spec.unreadableBitmap) return;
#endif
    if (!bitmap_.Create(spec.width, spec.height, spec.depth, spec.extraRowPadding, spec.nullBits, guarded)) return;
    valid_ = true;
    // White: row 0 pixel by pixel, the other rows copied from it (a new picture of the plug-in's is made
    // inside the calls that the timing command times).
    for (std::int32_t x = 0; x < spec.width; ++x) SetPixel(x, 0, kWhite);
    // Only the bytes that hold pixels are copied; the padding behind them is left to FillCanaries.
    const std::size_t used = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.depth / 8);
    for (std::int32_t y = 1; y < spec.height; ++y) {
        std::memcpy(bitmap_.bits + static_cast<std::size_t>(y) * bitmap_.rowBytes, bitmap_.bits, used);
    }
    FillCanaries();
#if !defined(_WIN32)
    auto* record = static_cast<hostabi::NativeBitmap*>(bitmap_.handle);
    // Only the record is altered: bitmap_.rowBytes keeps the real row length for the host's own
    // access. This must come before the copy below, or CheckIntegrity would report the host's own
    // change.
    if (spec.reportedRowBytes) record->bmWidthBytes = *spec.reportedRowBytes;
    // Copied as raw bytes, because CheckIntegrity compares the two records with memcmp.
    std::memcpy(&recordAtCreation_, record, sizeof recordAtCreation_);
#endif
}

// Needs the geometry that Create sets. Offsets within a row count from the row's start, so a
// 12-byte row of three 24-bit pixels has canaries at 9, 10 and 11, while a row without padding has
// none.
void PictureObject::FillCanaries() {
    const std::size_t used = static_cast<std::size_t>(bitmap_.width) * static_cast<std::size_t>(bitmap_.depth / 8);
    for (std::int32_t y = 0; y < bitmap_.height; ++y) {
        unsigned char* row = bitmap_.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap_.rowBytes);
        for (std::size_t i = used; i < static_cast<std::size_t>(bitmap_.rowBytes); ++i) row[i] = CanaryByte(i);
    }
    unsigned char* tail = bitmap_.bits + static_cast<std::size_t>(bitmap_.height) * bitmap_.rowBytes;
    for (std::size_t i = 0; i < bitmap_.tailBytes; ++i) tail[i] = CanaryByte(i);
    unsigned char* head = bitmap_.bits - bitmap_.headBytes;
    // The head's pattern is shifted by one, and CheckIntegrity has to use the same i + 1.
    for (std::size_t i = 0; i < bitmap_.headBytes; ++i) head[i] = CanaryByte(i + 1);
}

// Neither coordinate is checked: x and y must lie inside a valid picture.
std::uint32_t PictureObject::Pixel(std::int32_t x, std::int32_t y) const {
    return ReadPixel(bitmap_.bits + static_cast<std::size_t>(y) * bitmap_.rowBytes +
                         static_cast<std::size_t>(x) * (bitmap_.depth / 8),
                     bitmap_.depth);
}

// Has the same preconditions as Pixel. At 16 and 8 bits, Pixel may return a different colour from
// the one set here, because the store drops detail.
void PictureObject::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t color) {
    WritePixel(bitmap_.bits + static_cast<std::size_t>(y) * bitmap_.rowBytes +
                   static_cast<std::size_t>(x) * (bitmap_.depth / 8),
               bitmap_.depth, color);
}

void PictureObject::FillDescription(hostabi::PictureDescription& description) const {
    description.kind = spec_.descriptionKind;
    // Only the reported handle becomes null; bitmap_ keeps its pixels and its own handle.
    description.bitmap = spec_.nullBitmapHandle ? nullptr : bitmap_.handle;
#if defined(_WIN32)
    // Assigned after the null case, so the stale handle wins when a spec asks for both.
    if (spec_.unreadableBitmap) description.bitmap = StaleBitmapHandle();
#endif
    // Each word gets its own value, 0x0D5C0000, then 0x0D5C0001 and so on, so a value shows which
    // word it came from.
    for (std::size_t i = 0; i < std::size(description.room); ++i) description.room[i] = kDescriptionRoomFill + i;
}

// Changes nothing in the picture and appends to `problems`. Each row, the tail and the head stop
// at their first wrong byte, so a long overrun gives one message per region. A stray write that
// happens to store the canary's own value goes unnoticed.
void PictureObject::CheckIntegrity(std::vector<std::string>& problems) const {
    const std::string who = "picture " + Address(this);
    const std::size_t used = static_cast<std::size_t>(bitmap_.width) * static_cast<std::size_t>(bitmap_.depth / 8);
    for (std::int32_t y = 0; y < bitmap_.height; ++y) {
        const unsigned char* row = bitmap_.bits + static_cast<std::size_t>(y) * bitmap_.rowBytes;
        for (std::size_t i = used; i < static_cast<std::size_t>(bitmap_.rowBytes); ++i) {
            if (row[i] != CanaryByte(i)) {
                problems.push_back(who + ": byte " + std::to_string(i) + " of row " + std::to_string(y) +
                                   ", past the row's last pixel, was written");
                break;
            }
        }
    }
    const unsigned char* tail = bitmap_.bits + static_cast<std::size_t>(bitmap_.height) * bitmap_.rowBytes;
    for (std::size_t i = 0; i < bitmap_.tailBytes; ++i) {
        if (tail[i] != CanaryByte(i)) {
            problems.push_back(who + ": byte " + std::to_string(i) + " after the last row was written");
            break;
        }
    }
    const unsigned char* head = bitmap_.bits - bitmap_.headBytes;
    for (std::size_t i = 0; i < bitmap_.headBytes; ++i) {
        if (head[i] != CanaryByte(i + 1)) {
            // The message counts back from row 0 while i counts from the head's start: with 16
            // head bytes, i = 15 is byte 1 before row 0. The scan runs towards row 0, so the
            // damaged byte farthest from it is named.
            problems.push_back(who + ": byte " + std::to_string(bitmap_.headBytes - i) + " before row 0 was written");
            break;
        }
    }
#if !defined(_WIN32)
    if (std::memcmp(&recordAtCreation_, bitmap_.handle, sizeof recordAtCreation_) != 0) {
        problems.push_back(who + ": its bitmap record was changed");
    }
#endif
}

// Only reports: the lock count adds a message after any canary damage, and nothing here stops the
// free.
void PictureObject::CheckBeforeFree(std::vector<std::string>& problems) const {
    CheckIntegrity(problems);
    if (descriptionLocks != 0) {
        problems.push_back("picture " + Address(this) + " was freed with its description locked " +
                           Counted(descriptionLocks, "time"));
    }
}

// Size and depth come from spec_, not bitmap_, so the text is right even for a picture whose
// bitmap was not created. The notes on kind, handle, bmBits and row length appear only where the
// spec departs from a plain picture.
std::string PictureObject::Describe() const {
    std::string text = "picture " + Address(this) + " " + std::to_string(spec_.width) + "x" +
                       std::to_string(spec_.height) + "x" + std::to_string(spec_.depth);
    if (spec_.descriptionKind != 7) text += " kind " + std::to_string(spec_.descriptionKind);
    if (spec_.nullBitmapHandle) text += " without bitmap handle";
    if (spec_.unreadableBitmap) text += " with an unreadable bitmap handle";
    if (spec_.nullBits) text += " without bmBits";
    if (spec_.reportedRowBytes) text += " reporting rows of " + std::to_string(*spec_.reportedRowBytes) + " bytes";
    text += " (" + Counted(references, "reference");
    if (descriptionLocks != 0) text += ", description locked " + Counted(descriptionLocks, "time");
    return text + ")";
}

// Prints the stored address without following it, so this works after the picture has been freed.
std::string GraphicsObject::Describe() const {
    return "graphics object " + Address(this) + " of picture " + Address(picture_) + " (" +
           Counted(references, "reference") + ")";
}

}  // namespace testhost
