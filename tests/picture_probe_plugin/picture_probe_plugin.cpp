// PictureProbePlugin: each method runs one operation of picture/ the way a picture method would and
// reports what it saw, so that tests can hold the operations against the simulated host's pictures.
// The Faulty* methods break the host's rules on purpose; the tests check that the host reports them.
#include <cstdint>
#include <cstring>

#include "host/abi.h"
#include "host/registration.h"
#include "host/services.h"
#include "picture/locked_picture.h"

namespace pictureprobe {
namespace {

using picture::LockedPicture;

enum LockMode : std::int32_t { kStrict32 = 0, kStrict24 = 1, kConverting32 = 2 };

bool Lock(LockedPicture* record, void* p, std::int32_t mode) {
    switch (mode) {
        case kStrict32: return picture::LockPicture32(record, p);
        case kStrict24: return picture::LockPicture24(record, p);
        case kConverting32: return picture::LockPicture32Converting(record, p);
    }
    return false;
}

// What LockQZR writes at the start of its memory block, followed by the locked pixels row after row
// without their padding.
struct LockReport {
    std::int32_t width;
    std::int32_t height;
    std::int32_t rowBytes;
    std::int32_t bytesPerPixel;
    std::int32_t holds;             // 1: the record held the picture itself, 2: another picture (a copy)
    std::int32_t clearAfterUnlock;  // 1 when UnlockPicture, called twice, left the record holding nothing
};

// Locks `p` as `mode` says and, on success, writes a LockReport and the pixels into the `size` bytes of
// `block` (as many as fit). The record is unlocked twice, and a failed record once: both do nothing more.
std::int32_t LockAndReport(void* p, std::int32_t mode, void* block, std::int32_t size) {
    LockedPicture record;
    const bool locked = Lock(&record, p, mode);
    auto* out = static_cast<unsigned char*>(host::memoryBlockGetPtr(block));
    if (locked && out != nullptr && size >= static_cast<std::int32_t>(sizeof(LockReport))) {
        const LockReport report{
            record.width, record.height, record.rowBytes, record.bytesPerPixel, record.heldPicture == p ? 1 : 2, 0};
        std::memcpy(out, &report, sizeof report);
        std::size_t at = sizeof report;
        const auto rowLength = static_cast<std::size_t>(record.width) * static_cast<std::size_t>(record.bytesPerPixel);
        for (std::int32_t y = 0; y < record.height && at + rowLength <= static_cast<std::size_t>(size); ++y) {
            std::memcpy(out + at, record.bits + static_cast<std::ptrdiff_t>(y) * record.rowBytes, rowLength);
            at += rowLength;
        }
    }
    picture::UnlockPicture(&record);
    picture::UnlockPicture(&record);
    if (locked && out != nullptr && size >= static_cast<std::int32_t>(sizeof(LockReport))) {
        const std::int32_t clear = record.descriptionOwner == nullptr && record.heldPicture == nullptr ? 1 : 0;
        std::memcpy(out + offsetof(LockReport, clearAfterUnlock), &clear, sizeof clear);
    }
    return locked ? 1 : 0;
}

std::int32_t PictureLockAndReport(void* self, std::int32_t mode, void* block, std::int32_t size) {
    return LockAndReport(self, mode, block, size);
}

// Writes `color` into every pixel of `p` locked as `mode` says (the fourth byte of a 32-bit pixel 0).
std::int32_t Fill(void* p, std::int32_t mode, std::uint32_t color) {
    LockedPicture record;
    if (!Lock(&record, p, mode)) return 0;
    const unsigned char pixel[4] = {static_cast<unsigned char>(color), static_cast<unsigned char>(color >> 8),
                                    static_cast<unsigned char>(color >> 16), 0};
    for (std::int32_t y = 0; y < record.height; ++y) {
        unsigned char* row = record.bits + static_cast<std::ptrdiff_t>(y) * record.rowBytes;
        for (std::int32_t x = 0; x < record.width; ++x)
            std::memcpy(row + x * record.bytesPerPixel, pixel, record.bytesPerPixel);
    }
    picture::UnlockPicture(&record);
    return 1;
}

void* Convert(void* p) { return picture::ConvertPictureTo32(p); }
void* PictureConvert(void* self) { return picture::ConvertPictureTo32(self); }
void* Redraw(void* p, std::int32_t width, std::int32_t height) { return picture::RedrawPictureTo32(p, width, height); }
std::int32_t Width(void* p) { return picture::PictureWidth(p); }
std::int32_t Height(void* p) { return picture::PictureHeight(p); }

// A new width x height picture filled with `color`; nil when it cannot be made. The record must hold
// nothing after FinishOutputPicture: a method would return that picture a second time otherwise.
void* Create(std::int32_t width, std::int32_t height, std::uint32_t color) {
    picture::OutputPicture output;
    if (!picture::CreateOutputPicture(&output, width, height)) return nullptr;
    for (std::int32_t y = 0; y < output.height; ++y) {
        unsigned char* row = output.bits + static_cast<std::ptrdiff_t>(y) * output.rowBytes;
        for (std::int32_t x = 0; x < output.width; ++x) {
            row[4 * x] = static_cast<unsigned char>(color);
            row[4 * x + 1] = static_cast<unsigned char>(color >> 8);
            row[4 * x + 2] = static_cast<unsigned char>(color >> 16);
            row[4 * x + 3] = 0;
        }
    }
    void* result = picture::FinishOutputPicture(&output);
    return output.picture == nullptr && output.bits == nullptr && !output.descriptionLocked ? result : nullptr;
}

// Draws a rectangle of `source` into `target` through the target's graphics object.
void Draw(void* target, void* source, std::int32_t x, std::int32_t y, std::int32_t dw, std::int32_t dh, std::int32_t sx,
          std::int32_t sy, std::int32_t sw, std::int32_t sh) {
    void* graphics = host::pluginPictureGraphicsGetter(target);
    picture::DrawPictureInto(graphics, source, x, y, dw, dh, sx, sy, sw, sh);
    if (graphics != nullptr) host::REALUnlockObject(graphics);
}

// The sum of an integer array's elements, each read once.
std::int32_t Sum(void* values) {
    std::int32_t sum = 0;
    const std::int32_t last = host::RuntimeUBound(values).value_or(-1);
    for (std::int32_t i = 0; i <= last; ++i) sum += host::RuntimeDirectReadIntArray(values, i).value_or(0);
    return sum;
}

// --- Faults --------------------------------------------------------------------------------------------
std::int32_t KeepLock(void* p) {
    LockedPicture record;
    return picture::LockPicture32(&record, p) ? 1 : 0;
}
void LeaveDescriptionLocked(void* p) {
    hostabi::PictureDescription description;
    host::REALLockPictureDescription(p, &description, hostabi::kPictureDescriptionGdiBitmap);
}
// Writes the byte right after the last pixel of row 0.
void WritePastRow(void* p) {
    LockedPicture record;
    if (!picture::LockPicture24(&record, p) && !picture::LockPicture32(&record, p)) return;
    record.bits[record.width * record.bytesPerPixel] ^= 0xFF;
    picture::UnlockPicture(&record);
}
void WritePastBlock(void* block, std::int32_t size) {
    if (auto* bytes = static_cast<unsigned char*>(host::memoryBlockGetPtr(block))) bytes[size] ^= 0xFF;
}
void LeakGraphics(void* p) { host::pluginPictureGraphicsGetter(p); }
// Frees the picture `p` under its own graphics object, then draws `source` with that graphics object and
// releases it.
void FreeUnderGraphics(void* p, void* source) {
    void* graphics = host::pluginPictureGraphicsGetter(p);
    host::REALUnlockObject(p);
    host::REALUnlockObject(p);
    picture::DrawPictureInto(graphics, source, 0, 0, 1, 1, 0, 0, 1, 1);
    host::REALUnlockObject(graphics);
}

#define Entry(function) reinterpret_cast<void*>(&function)

hostabi::MethodDefinition gGlobals[] = {
    {Entry(LockAndReport), nullptr,
     "PictureProbeLockQZR(p as picture, mode as integer, info as memoryblock, size as integer) as boolean", 0},
    {Entry(Fill), nullptr, "PictureProbeFillQZR(p as picture, mode as integer, c as color) as boolean", 0},
    {Entry(Convert), nullptr, "PictureProbeConvertQZR(p as picture) as picture", 0},
    {Entry(Redraw), nullptr, "PictureProbeRedrawQZR(p as picture, w as integer, h as integer) as picture", 0},
    {Entry(Width), nullptr, "PictureProbeWidthQZR(p as picture) as integer", 0},
    {Entry(Height), nullptr, "PictureProbeHeightQZR(p as picture) as integer", 0},
    {Entry(Create), nullptr, "PictureProbeCreateQZR(w as integer, h as integer, c as color) as picture", 0},
    {Entry(Draw), nullptr,
     "PictureProbeDrawQZR(target as picture, source as picture, x as integer, y as integer, dw as integer, "
     "dh as integer, sx as integer, sy as integer, sw as integer, sh as integer)",
     0},
    {Entry(Sum), nullptr, "PictureProbeSumQZR(values() as integer) as integer", 0},
    {Entry(KeepLock), nullptr, "FaultyKeepLockQZR(p as picture) as boolean", 0},
    {Entry(LeaveDescriptionLocked), nullptr, "FaultyLeaveDescriptionLockedQZR(p as picture)", 0},
    {Entry(WritePastRow), nullptr, "FaultyWritePastRowQZR(p as picture)", 0},
    {Entry(WritePastBlock), nullptr, "FaultyWritePastBlockQZR(block as memoryblock, size as integer)", 0},
    {Entry(LeakGraphics), nullptr, "FaultyLeakGraphicsQZR(p as picture)", 0},
    {Entry(FreeUnderGraphics), nullptr, "FaultyFreeUnderGraphicsQZR(p as picture, source as picture)", 0},
};

hostabi::MethodDefinition gPictureMethods[] = {
    {Entry(PictureLockAndReport), nullptr,
     "PictureProbeLockQZR(mode as integer, info as memoryblock, size as integer) as boolean", 0},
    {Entry(PictureConvert), nullptr, "PictureProbeConvertQZR() as picture", 0},
};

hostabi::ClassDefinition gPictureExtension = {hostabi::kClassDefinitionVersion,
                                              "Picture",
                                              {},
                                              gPictureMethods,
                                              sizeof gPictureMethods / sizeof gPictureMethods[0],
                                              {}};

#undef Entry

}  // namespace
}  // namespace pictureprobe

void host::PluginEntry() {
    for (hostabi::MethodDefinition& definition : pictureprobe::gGlobals) host::PluginRegisterMethod(&definition);
    host::RegisterClassExtension(&pictureprobe::gPictureExtension);
}
