#include "texttools/text_buffers.h"

namespace texttools {

GrowingBlock::GrowingBlock(std::size_t capacity, std::size_t growthMargin) : growthMargin_(growthMargin) {
    block_ = platform::AllocateMovable(capacity);
    bytes_ = static_cast<unsigned char*>(platform::LockMovable(block_));
    if (bytes_ == nullptr) {
        Release();
        return;
    }
    capacity_ = platform::MovableSize(block_);
}

GrowingBlock::~GrowingBlock() { Release(); }

bool GrowingBlock::Grow(std::size_t needed) {
    if (bytes_ == nullptr) return false;
    platform::UnlockMovable(block_);
    bytes_ = nullptr;
    const std::size_t wanted = SaturatingSum(needed, growthMargin_ > needed / 2 ? growthMargin_ : needed / 2);
    platform::MovableBlock resized = wanted != SIZE_MAX ? platform::ResizeMovable(block_, wanted) : nullptr;
    if (resized != nullptr) {
        block_ = resized;
        capacity_ = platform::MovableSize(block_);
        bytes_ = static_cast<unsigned char*>(platform::LockMovable(block_));
    }
    // A block the heap could not resize, or resized short, is given up with all it holds.
    if (bytes_ == nullptr || capacity_ < needed) {
        Release();
        return false;
    }
    return true;
}

void GrowingBlock::Release() {
    if (bytes_ != nullptr) platform::UnlockMovable(block_);
    platform::ReleaseMovable(block_);
    block_ = nullptr;
    bytes_ = nullptr;
    capacity_ = 0;
}

void WideTextBuffer::AppendReference(std::string_view name) {
    // Needs (count + name length + 4) × 2 bytes, which holds the two units around the name.
    if (!ReserveUnits(name.size())) return;
    unsigned char* out = block_.bytes() + 2 * count_;
    auto put = [&out](char16_t unit) {
        std::memcpy(out, &unit, 2);
        out += 2;
    };
    put(u'&');
    for (char c : name) put(static_cast<unsigned char>(c));
    put(u';');
    count_ += name.size() + 2;
}

}  // namespace texttools
