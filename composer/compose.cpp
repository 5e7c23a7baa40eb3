#include "composer/compose.h"

#include "composer/walk.h"
#include "picture/locked_picture.h"

namespace composer {
namespace {

using picture::LockedPicture;

// A picture that is only read: 32-bit or 24-bit as the host holds it, else a redrawn 32-bit copy.
bool LockSourcePicture(LockedPicture* record, void* picture) {
    return picture::LockPicture32Or24Converting(record, picture);
}

// A picture that is written: never a copy, since the pixels must reach the picture itself.
bool LockDestinationPicture(LockedPicture* record, void* picture) {
    return picture::LockPicture32Or24(record, picture);
}

// The records of one call, unlocked in reverse order of locking when the call ends, whatever the path.
class CallLocks {
  public:
    static constexpr int kMaxRecords = 3;
    CallLocks() = default;
    CallLocks(const CallLocks&) = delete;
    CallLocks& operator=(const CallLocks&) = delete;
    ~CallLocks() {
        while (count_ > 0) picture::UnlockPicture(&records_[--count_]);
    }
    // The next record locked with `lock`, or null when the lock failed (and holds nothing).
    const LockedPicture* Add(bool (*lock)(LockedPicture*, void*), void* picture) {
        LockedPicture& record = records_[count_];
        if (!lock(&record, picture)) return nullptr;
        ++count_;
        return &record;
    }

  private:
    // Each record is cleared by the lock that takes it; only the first count_ are ever read.
    LockedPicture records_[kMaxRecords];
    int count_ = 0;
};

PixelRows RowsOf(const LockedPicture& record) { return {record.bits, record.rowBytes, record.bytesPerPixel}; }

enum class Rule { Copy, Mask, ForeColour, MaskColour };

bool Compose(Rule rule, void* destinationPicture, void* imagePicture, void* maskPicture, Placement placement,
             ChannelWeights colour) {
    if (destinationPicture == nullptr || imagePicture == nullptr || placement.width <= 0 || placement.height <= 0) {
        return false;
    }
    if (rule == Rule::Mask && maskPicture == nullptr) return false;
    CallLocks locks;
    const LockedPicture* image = locks.Add(LockSourcePicture, imagePicture);
    if (image == nullptr) return false;
    const LockedPicture* mask = nullptr;
    if (rule == Rule::Mask) {
        mask = locks.Add(LockSourcePicture, maskPicture);
        if (mask == nullptr) return false;
    }
    const LockedPicture* destination = locks.Add(LockDestinationPicture, destinationPicture);
    if (destination == nullptr) return false;
    if (!ClipRectangle(placement, image->width, image->height, destination->width, destination->height)) return false;
    // The mask is read at the image's coordinates, so it must be the image's size (the whole pictures,
    // not the rectangle).
    if (mask != nullptr && (mask->width != image->width || mask->height != image->height)) return false;

    // Once per call: the processor's kernels for the rectangle's size and these depths.
    const std::int64_t destinationBytes = placement.width * placement.height * destination->bytesPerPixel;
    const RowKernels& kernels = KernelsForRectangle(host::UsableCpuLevel(), destinationBytes);
    const Depth from = DepthOf(image->bytesPerPixel);
    const Depth to = DepthOf(destination->bytesPerPixel);
    const PixelRows destinationRows = RowsOf(*destination);
    const PixelRows imageRows = RowsOf(*image);
    switch (rule) {
        case Rule::Copy: {
            const bool large = destinationBytes >= kStreamingCopyBytes;
            CopyRow* kernel = large ? kernels.streamingCopy[from][to] : kernels.copy[from][to];
            WalkRectangle(destinationRows, imageRows, nullptr, placement,
                          [kernel](const std::uint8_t* in, const std::uint8_t*, std::uint8_t* out, std::int32_t n) {
                              kernel(in, out, n);
                          });
            break;
        }
        case Rule::Mask: {
            const PixelRows maskRows = RowsOf(*mask);
            MaskRow* kernel = kernels.mask[from][DepthOf(mask->bytesPerPixel)][to];
            WalkRectangle(destinationRows, imageRows, &maskRows, placement,
                          [kernel](const std::uint8_t* in, const std::uint8_t* weights, std::uint8_t* out,
                                   std::int32_t n) { kernel(in, weights, out, n); });
            break;
        }
        case Rule::ForeColour:
        case Rule::MaskColour: {
            ColourRow* kernel = rule == Rule::ForeColour ? kernels.foreColour[from][to] : kernels.maskColour[from][to];
            WalkRectangle(destinationRows, imageRows, nullptr, placement,
                          [kernel, colour](const std::uint8_t* in, const std::uint8_t*, std::uint8_t* out,
                                           std::int32_t n) { kernel(in, out, n, colour); });
            break;
        }
    }
    return true;
}

}  // namespace

bool CopyPixels(void* destination, void* source, Placement placement) {
    return Compose(Rule::Copy, destination, source, nullptr, placement, {});
}

bool CombineThroughMask(void* destination, void* image, void* mask, Placement placement) {
    return Compose(Rule::Mask, destination, image, mask, placement, {});
}

bool CombineForeColour(void* destination, void* image, Placement placement, ChannelWeights colour) {
    return Compose(Rule::ForeColour, destination, image, nullptr, placement, colour);
}

bool CombineMaskColour(void* destination, void* image, Placement placement, ChannelWeights colour) {
    return Compose(Rule::MaskColour, destination, image, nullptr, placement, colour);
}

}  // namespace composer
