// The test's side of pictures, memory blocks and integer arrays: making them with given contents and
// reading them back.
#include "testhost/sim_host.h"

namespace testhost {

void* SimHost::NewPicture(const PictureSpec& spec, const std::vector<std::uint32_t>& colors) {
    std::lock_guard lock(mutex_);
    // A zero or negative side counts as no pixels, which also keeps a negative number from turning
    // into a huge unsigned one.
    const std::size_t pixels = spec.width > 0 && spec.height > 0
                                   ? static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height)
                                   : 0;
    // Colors are either left out or complete: a picture of 2 by 3 takes none or exactly 6.
    // Checking first means that a wrong count creates no object.
    if (!colors.empty() && colors.size() != pixels) return nullptr;
    auto made = std::make_unique<PictureObject>(spec, options_.guardPages);
    // Taken before the move, because made is empty afterwards and SetPixel needs the PictureObject
    // type. It may be used only once Adopt has returned non-null.
    PictureObject* picture = made.get();
    if (Adopt(std::move(made)) == nullptr) return nullptr;
    if (!colors.empty()) {
        for (std::int32_t y = 0; y < spec.height; ++y) {
            for (std::int32_t x = 0; x < spec.width; ++x) {
                // Colors run row by row from y = 0: in a picture 4 wide, the pixel at x = 1, y = 2
                // takes element 9.
                picture->SetPixel(x, y, colors[static_cast<std::size_t>(y) * spec.width + x]);
            }
        }
    }
    HoldForTest(*picture);
    return picture;
}

std::vector<std::uint32_t> SimHost::Pixels(const void* picture) const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> colors;
    const PictureObject* found = objects_.FindKind<PictureObject>(picture);
    if (found == nullptr) return colors;
    // The same row order as NewPicture takes, so the result can be compared directly with the
    // colors given there.
    for (std::int32_t y = 0; y < found->bitmap().height; ++y) {
        for (std::int32_t x = 0; x < found->bitmap().width; ++x) colors.push_back(found->Pixel(x, y));
    }
    return colors;
}

PictureGeometry SimHost::GeometryOf(const void* picture) const {
    std::lock_guard lock(mutex_);
    const PictureObject* found = objects_.FindKind<PictureObject>(picture);
    if (found == nullptr) return {};
    const PictureBitmap& bitmap = found->bitmap();
    return {bitmap.width, bitmap.height, bitmap.depth, bitmap.rowBytes, bitmap.bits, bitmap.tailBytes};
}

int SimHost::DescriptionLocks(const void* picture) const {
    std::lock_guard lock(mutex_);
    const PictureObject* found = objects_.FindKind<PictureObject>(picture);
    // Zero means either a picture without locks or an address that is no live picture.
    return found != nullptr ? found->descriptionLocks : 0;
}

void* SimHost::NewMemoryBlock(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // The constructor copies the bytes, so the caller's text need not outlive this call.
    HostObject* block = Adopt(std::make_unique<MemoryBlockObject>(bytes, options_.guardPages));
    if (block == nullptr) return nullptr;
    HoldForTest(*block);
    // The block itself is not const; handle() only shows it so, and the services take a plain
    // void*.
    return const_cast<void*>(block->handle());
}

std::string SimHost::MemoryBlockBytes(const void* block) const {
    std::lock_guard lock(mutex_);
    const MemoryBlockObject* found = objects_.FindKind<MemoryBlockObject>(block);
    // A copy made under the lock, which stays usable after the block is freed and leaves out the
    // guard bytes. An empty block and an unknown address both give an empty string.
    return found != nullptr ? std::string(found->bytes()) : std::string();
}

void* SimHost::NewIntegerArray(std::vector<std::int32_t> values) {
    std::lock_guard lock(mutex_);
    HostObject* array = Adopt(std::make_unique<IntegerArrayObject>(std::move(values)));
    HoldForTest(*array);
    return const_cast<void*>(array->handle());
}

std::vector<int> SimHost::ElementReads(const void* array) const {
    std::lock_guard lock(mutex_);
    const IntegerArrayObject* found = objects_.FindKind<IntegerArrayObject>(array);
    // A snapshot: reads made after this call do not show in it. An unknown address gives an empty
    // vector, as an array without elements does.
    return found != nullptr ? found->reads : std::vector<int>();
}

}  // namespace testhost
