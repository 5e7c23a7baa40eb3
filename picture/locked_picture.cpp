#include "picture/locked_picture.h"

#include <cstring>

#include "host/platform.h"
#include "host/services.h"

namespace picture {
namespace {

// The geometry of a picture whose description the host has locked, if the picture is held as a GDI
// bitmap of `bitsPerPixel` with pixel memory that can be handed out. A bitmap without pixel memory (a
// device bitmap reports a null bmBits), or whose rows are reported shorter than its pixels, is refused:
// callers write through `bits` and step by `rowBytes` without checking either.
// `bitsPerPixel` 0 accepts either 32 or 24 bits, whichever the bitmap has.
bool ReadLockedBitmap(const hostabi::PictureDescription& description, std::int32_t bitsPerPixel,
                      platform::BitmapInfo* info) {
    if (description.kind != static_cast<std::int32_t>(hostabi::kPictureDescriptionGdiBitmap)) return false;
    if (description.bitmap == nullptr) return false;
    if (!platform::ReadBitmap(description.bitmap, info)) return false;
    const bool depthAccepted =
        bitsPerPixel != 0 ? info->bitsPerPixel == bitsPerPixel : info->bitsPerPixel == 32 || info->bitsPerPixel == 24;
    const std::int64_t pixelBytes = std::int64_t{info->width} * (info->bitsPerPixel / 8);
    return depthAccepted && info->bits != nullptr && info->rowBytes >= pixelBytes;
}

// A record that holds nothing, with no pixels. Of its picture description only what ReadLockedBitmap reads is
// cleared, and field by field: the host fills the rest, and the 32-bit build would clear the whole record
// with a string store, whose start-up cost was some 10 ns of a small call under Wine.
void ClearRecord(LockedPicture* record) {
    record->rowBytes = 0;
    record->bits = nullptr;
    record->width = 0;
    record->height = 0;
    record->bytesPerPixel = 0;
    record->descriptionOwner = nullptr;
    record->heldPicture = nullptr;
    record->description.kind = 0;
    record->description.bitmap = nullptr;
}

// `bitsPerPixel` as for ReadLockedBitmap. One description lock and one bitmap read whatever the depth:
// under Wine each read is a GDI call, and a 24-bit picture tried first as 32-bit would pay for two.
bool LockPicture(LockedPicture* record, void* picture, std::int32_t bitsPerPixel) {
    ClearRecord(record);
    if (picture == nullptr) return false;
    if (!host::REALLockPictureDescription(picture, &record->description, hostabi::kPictureDescriptionGdiBitmap)) {
        return false;
    }
    record->descriptionOwner = picture;
    platform::BitmapInfo bitmap{};
    // The record's reference is released at UnlockPicture, so a lock without one would release a
    // reference someone else holds (a converted copy's, freeing it mid-call, or the caller's own).
    if (!ReadLockedBitmap(record->description, bitsPerPixel, &bitmap) || !host::REALLockObject(picture)) {
        host::unlockPictureDescription(picture);
        record->descriptionOwner = nullptr;
        return false;
    }
    record->width = bitmap.width;
    record->height = bitmap.height;
    record->rowBytes = bitmap.rowBytes;
    record->bytesPerPixel = bitmap.bitsPerPixel / 8;
    record->bits = static_cast<unsigned char*>(bitmap.bits);
    record->heldPicture = picture;
    return true;
}

// The graphics object's DrawPicture method, looked up afresh every time (a host may answer differently
// for different graphics objects), or null.
hostabi::DrawPictureMethod* FindDrawPicture(void* graphics) {
    return reinterpret_cast<hostabi::DrawPictureMethod*>(
        host::REALLoadObjectMethod(graphics, hostabi::kDrawPictureDeclaration));
}

// A 32-bit lock of a redrawn copy of the picture, which lives until UnlockPicture.
bool LockConvertedCopy(LockedPicture* record, void* picture) {
    void* copy = ConvertPictureTo32(picture);
    if (copy == nullptr) return false;
    const bool locked = LockPicture32(record, copy);
    // The record's own reference, if the lock took one, keeps the copy alive until UnlockPicture;
    // otherwise the host frees the copy here.
    host::REALUnlockObject(copy);
    return locked;
}

}  // namespace

bool LockPicture32(LockedPicture* record, void* picture) { return LockPicture(record, picture, 32); }

bool LockPicture24(LockedPicture* record, void* picture) { return LockPicture(record, picture, 24); }

bool LockPicture32Or24(LockedPicture* record, void* picture) { return LockPicture(record, picture, 0); }

bool LockPicture32Converting(LockedPicture* record, void* picture) {
    return LockPicture32(record, picture) || LockConvertedCopy(record, picture);
}

// A picture that neither strict lock takes goes straight to its copy: trying the 32-bit lock again would
// cost a second description lock and bitmap read (a GDI call under Wine) that cannot succeed.
bool LockPicture32Or24Converting(LockedPicture* record, void* picture) {
    return LockPicture32Or24(record, picture) || LockConvertedCopy(record, picture);
}

void UnlockPicture(LockedPicture* record) {
    if (record->descriptionOwner != nullptr) {
        host::unlockPictureDescription(record->descriptionOwner);
        record->descriptionOwner = nullptr;
    }
    if (record->heldPicture != nullptr) {
        host::REALUnlockObject(record->heldPicture);
        record->heldPicture = nullptr;
    }
}

void* ConvertPictureTo32(void* picture) {
    if (picture == nullptr) return nullptr;
    const std::int32_t width = PictureWidth(picture);
    const std::int32_t height = PictureHeight(picture);
    return RedrawPictureTo32(picture, width, height);
}

void* RedrawPictureTo32(void* picture, std::int32_t width, std::int32_t height) {
    if (picture == nullptr || width <= 0 || height <= 0) return nullptr;
    void* copy = host::newPicture(width, height, 32);
    if (copy == nullptr) return nullptr;
    bool drawn = false;
    if (void* graphics = host::pluginPictureGraphicsGetter(copy)) {
        if (hostabi::DrawPictureMethod* draw = FindDrawPicture(graphics)) {
            draw(graphics, picture, 0, 0, width, height, 0, 0, width, height);
            drawn = true;
        }
        host::REALUnlockObject(graphics);
    }
    if (!drawn) {
        // An undrawn copy would hand its blank pixels to the caller as the picture's.
        host::REALUnlockObject(copy);
        return nullptr;
    }
    return copy;
}

void DrawPictureInto(void* graphics, void* picture, std::int32_t x, std::int32_t y, std::int32_t dw, std::int32_t dh,
                     std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh) {
    if (graphics == nullptr || picture == nullptr) return;
    if (hostabi::DrawPictureMethod* draw = FindDrawPicture(graphics))
        draw(graphics, picture, x, y, dw, dh, sx, sy, sw, sh);
}

std::int32_t PictureWidth(void* picture) {
    if (picture == nullptr) return 0;
    std::int32_t value = 0;
    return host::REALGetPropValueInt(picture, "Width", &value) ? value : 0;
}

std::int32_t PictureHeight(void* picture) {
    if (picture == nullptr) return 0;
    std::int32_t value = 0;
    return host::REALGetPropValueInt(picture, "Height", &value) ? value : 0;
}

bool CreateOutputPicture(OutputPicture* record, std::int32_t width, std::int32_t height) {
    std::memset(record, 0, sizeof *record);
    if (width <= 0 || height <= 0) return false;
    record->picture = host::newPicture(width, height, 32);
    if (record->picture == nullptr) return false;
    if (host::REALLockPictureDescription(record->picture, &record->description,
                                         hostabi::kPictureDescriptionGdiBitmap)) {
        platform::BitmapInfo bitmap{};
        if (ReadLockedBitmap(record->description, 32, &bitmap)) {
            record->descriptionLocked = true;
            record->bytesPerPixel = 4;
            record->width = bitmap.width;
            record->height = bitmap.height;
            record->rowBytes = bitmap.rowBytes;
            record->bits = static_cast<unsigned char*>(bitmap.bits);
            return true;
        }
        host::unlockPictureDescription(record->picture);
    }
    host::REALUnlockObject(record->picture);
    record->picture = nullptr;
    return false;
}

void* FinishOutputPicture(OutputPicture* record) {
    void* picture = record->picture;
    if (record->descriptionLocked) {
        host::unlockPictureDescription(picture);
        record->descriptionLocked = false;
    }
    record->bits = nullptr;
    record->picture = nullptr;
    return picture;
}

}  // namespace picture
