// Pixel memory of host pictures, shared by the picture plug-ins: a picture locked as 32-bit or 24-bit
// pixels in place, a picture of any other form read through a redrawn 32-bit copy, a picture's size, and a
// new 32-bit picture locked for writing that becomes a method's result.
//
// Every record lives in the calling method's frame and every lock ends before that method returns:
//
//   picture::LockedPicture source;
//   if (!picture::LockPicture32Converting(&source, sourcePicture)) return false;
//   ... read rows at source.bits + y * source.rowBytes ...
//   picture::UnlockPicture(&source);
//
// Pixels, from the lowest address: blue, green, red and a fourth byte (32-bit), or blue, green, red
// (24-bit). Row y starts rowBytes * y bytes after bits; the bytes after a row's last pixel belong to the
// host and are never read or written.
#pragma once

#include <cstdint>

#include "host/abi.h"

namespace picture {

// One host picture locked as pixel memory, for reading or writing in place.
struct LockedPicture {
    std::int32_t rowBytes;       // from the start of one row to the start of the next
    unsigned char* bits;         // the first byte of row 0
    std::int32_t width;          // pixels per row
    std::int32_t height;         // rows
    std::int32_t bytesPerPixel;  // 4 or 3
    void* descriptionOwner;      // the picture whose description this record has locked, or null
    void* heldPicture;           // the picture on which this record holds one reference, or null
    hostabi::PictureDescription description;
};

// A new 32-bit picture, created and locked for writing; its one reference is the record's until
// FinishOutputPicture hands it over.
struct OutputPicture {
    std::int32_t rowBytes;
    unsigned char* bits;
    std::int32_t width;
    std::int32_t height;
    std::int32_t bytesPerPixel;  // always 4
    void* picture;
    bool descriptionLocked;
    hostabi::PictureDescription description;
};

// Strict locks: the picture as the host holds it, when that is a 32-bit (or 24-bit) GDI bitmap with
// pixel memory. On failure nothing is held.
bool LockPicture32(LockedPicture* record, void* picture);
bool LockPicture24(LockedPicture* record, void* picture);
// Either strict lock, whichever depth the picture has, at the cost of one.
bool LockPicture32Or24(LockedPicture* record, void* picture);
// A 32-bit lock of the picture itself or, failing that, of a redrawn 32-bit copy that lives until
// UnlockPicture. Only for pictures that are read: writes through a copy never reach the picture.
bool LockPicture32Converting(LockedPicture* record, void* picture);
// Either strict lock, or failing both a lock of a redrawn 32-bit copy as above.
bool LockPicture32Or24Converting(LockedPicture* record, void* picture);
// Ends the record's lock and reference; does nothing for a record that holds nothing.
void UnlockPicture(LockedPicture* record);

// A new 32-bit picture of the picture's size with its pixels drawn by the host, or null. The caller
// holds its one reference.
void* ConvertPictureTo32(void* picture);
// A new w x h 32-bit picture with `picture` drawn into it by the host, or null (also when the host
// cannot draw into it: an undrawn copy would pass blank pixels off as the picture's).
void* RedrawPictureTo32(void* picture, std::int32_t width, std::int32_t height);
// Lets the host's graphics object draw the rectangle (sx, sy, sw, sh) of `picture` into (x, y, dw, dh).
void DrawPictureInto(void* graphics, void* picture, std::int32_t x, std::int32_t y, std::int32_t dw, std::int32_t dh,
                     std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh);

// The picture's Width or Height as the host reports it; 0 for null or when it cannot be read.
std::int32_t PictureWidth(void* picture);
std::int32_t PictureHeight(void* picture);

// Creates and locks a new width x height 32-bit picture. On failure nothing is left allocated or locked.
bool CreateOutputPicture(OutputPicture* record, std::int32_t width, std::int32_t height);
// Ends the description lock and hands over the picture with its one reference; the record then holds
// nothing.
void* FinishOutputPicture(OutputPicture* record);

}  // namespace picture
