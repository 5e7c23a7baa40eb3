// The test's side of the host's objects: making strings, pictures, memory blocks and integer arrays
// with given contents, reading them back, and the references the test holds.
#include <algorithm>
#include <utility>

#include "testhost/sim_host.h"

namespace testhost {

hostabi::HostString* SimHost::NewString(std::string_view bytes, std::uint32_t encoding) {
    hostabi::HostString* string = AddString(bytes, encoding);
    // AddString hands back the plug-in's view of the string, so the registry is asked for the
    // object behind it, whose serial the hold needs.
    if (string != nullptr) HoldForTest(*objects_.Find(string));
    return string;
}

// Records a reference the object already has and does not raise its count. Release and
// ReleaseTestReferences later drop as many references as were recorded here.
void SimHost::HoldForTest(const HostObject& object) {
    TestHold& hold = testReferences_[object.handle()];
    // A new entry starts with zeros, and an old one may describe a dead object whose address was
    // reused. Starting again at count 0 keeps the old object's holds from being charged to the new
    // one.
    if (hold.serial != object.serial) hold = {object.serial, 0};
    ++hold.count;
}

std::string SimHost::Bytes(const hostabi::HostString* string) const {
    const StringObject* object = objects_.FindString(string);
    return object != nullptr ? std::string(object->text()) : std::string();
}

// The view points into the object's own text, so it must not be kept past the release of the last
// reference; Bytes gives a copy for that.
std::string_view SimHost::TextView(const hostabi::HostString* string) const {
    const StringObject* object = objects_.FindString(string);
    return object != nullptr ? object->text() : std::string_view();
}

std::uint32_t SimHost::EncodingOf(const hostabi::HostString* string) const {
    const StringObject* object = objects_.FindString(string);
    return object != nullptr ? object->encoding : hostabi::TextEncodingNone;
}

// Counts the references of all holders together, the test's as well as those a plug-in took with
// REALLockObject.
int SimHost::RefCount(const void* object) const {
    const HostObject* found = objects_.Find(object);
    return found != nullptr ? found->references : 0;
}

bool SimHost::IsLive(const void* object) const { return objects_.Find(object) != nullptr; }

std::size_t SimHost::LiveObjectCount() const { return objects_.size(); }

std::string SimHost::DescribeLiveObjects() const {
    std::vector<std::pair<std::uint64_t, std::string>> lines;
    objects_.ForEach([&](const HostObject& object) { lines.emplace_back(object.serial, object.Describe()); });
    // Serials differ between objects, so they alone decide the order, and the listing does not
    // depend on how the registry walks its objects.
    std::sort(lines.begin(), lines.end());
    std::string description;
    for (const auto& [serial, line] : lines) description += line + "\n";
    return description;
}

void SimHost::Release(const void* object) {
    const auto held = testReferences_.find(object);
    HostObject* found = objects_.Find(object);
    // The serial comparison catches an address that now belongs to a newer object: without it, a
    // stale hold would drop a reference the test does not own.
    if (held == testReferences_.end() || found == nullptr || found->serial != held->second.serial) {
        Violation("the test released an object it does not hold: " +
                  (found != nullptr ? found->Describe() : std::string("a dead or unknown address")));
        return;
    }
    // The hold is settled before the reference is dropped, because DropReference may end the
    // object. With two holds, the first Release leaves count 1 and the second erases the entry.
    if (--held->second.count == 0) testReferences_.erase(held);
    DropReference(*found);
}

void SimHost::ReleaseTestReferences() {
    for (const auto& [handle, hold] : testReferences_) {
        // An object the plug-in over-released is gone already (the call reported it), and another may
        // live at its address now.
        for (int i = 0; i < hold.count; ++i) {
            // Looked up afresh on every round, since the drop in the round before may have ended
            // the object and left the pointer dangling.
            HostObject* object = objects_.Find(handle);
            if (object == nullptr || object->serial != hold.serial) break;
            DropReference(*object);
        }
    }
    testReferences_.clear();
}

void* SimHost::NewPicture(const PictureSpec& spec, const std::vector<std::uint32_t>& colors) {
    // Both sides are widened before multiplying, so the product is not computed in 32-bit signed
    // arithmetic. A width or height of zero or less counts as 0 pixels, so any colours given with
    // it are refused below.
    const std::size_t pixels = spec.width > 0 && spec.height > 0
                                   ? static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height)
                                   : 0;
    if (!colors.empty() && colors.size() != pixels) return nullptr;
    auto made = std::make_unique<PictureObject>(spec, options_.guardPages);
    // Taken before the move, which hands ownership to the registry; it is valid only once Adopt
    // has accepted the object.
    PictureObject* picture = made.get();
    if (Adopt(std::move(made)) == nullptr) return nullptr;
    if (!colors.empty()) {
        for (std::int32_t y = 0; y < spec.height; ++y) {
            for (std::int32_t x = 0; x < spec.width; ++x) {
                // Row by row: in a picture 3 wide and 2 high, pixel (1, 1) takes colors[1 * 3 +
                // 1], the fifth of six.
                picture->SetPixel(x, y, colors[static_cast<std::size_t>(y) * spec.width + x]);
            }
        }
    }
    // Reached only by a finished picture, so the early returns above leave no hold behind.
    HoldForTest(*picture);
    return picture;
}

// Gives the pixels in the order in which NewPicture takes its colours, so the two lists can be
// compared element by element.
std::vector<std::uint32_t> SimHost::Pixels(const void* picture) const {
    std::vector<std::uint32_t> colors;
    const PictureObject* found = objects_.FindKind<PictureObject>(picture);
    if (found == nullptr) return colors;
    for (std::int32_t y = 0; y < found->bitmap().height; ++y) {
        for (std::int32_t x = 0; x < found->bitmap().width; ++x) colors.push_back(found->Pixel(x, y));
    }
    return colors;
}

PictureGeometry SimHost::GeometryOf(const void* picture) const {
    const PictureObject* found = objects_.FindKind<PictureObject>(picture);
    if (found == nullptr) return {};
    const PictureBitmap& bitmap = found->bitmap();
    // Filled by position, so this order must follow the members of PictureGeometry. The bits
    // pointer refers to the picture's own memory and is of no use once the picture is gone.
    return {bitmap.width, bitmap.height,    bitmap.depth,    bitmap.rowBytes,
            bitmap.bits,  bitmap.tailBytes, bitmap.headBytes};
}

int SimHost::DescriptionLocks(const void* picture) const {
    const PictureObject* found = objects_.FindKind<PictureObject>(picture);
    return found != nullptr ? found->descriptionLocks : 0;
}

void* SimHost::NewMemoryBlock(std::string_view bytes) {
    HostObject* block = Adopt(std::make_unique<MemoryBlockObject>(bytes, options_.guardPages));
    if (block == nullptr) return nullptr;
    HoldForTest(*block);
    return const_cast<void*>(block->handle());
}

std::string SimHost::MemoryBlockBytes(const void* block) const {
    const MemoryBlockObject* found = objects_.FindKind<MemoryBlockObject>(block);
    return found != nullptr ? std::string(found->bytes()) : std::string();
}

void* SimHost::NewIntegerArray(std::vector<std::int32_t> values) {
    HostObject* array = Adopt(std::make_unique<IntegerArrayObject>(std::move(values)));
    HoldForTest(*array);
    return const_cast<void*>(array->handle());
}

// Returns a copy of the counts as they stand now; ask again after another call to see its reads.
std::vector<int> SimHost::ElementReads(const void* array) const {
    const IntegerArrayObject* found = objects_.FindKind<IntegerArrayObject>(array);
    return found != nullptr ? found->reads : std::vector<int>();
}

}  // namespace testhost
