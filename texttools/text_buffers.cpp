#include "texttools/text_buffers.h"

namespace texttools {

bool GrowingBlock::Grow(std::size_t needed, std::size_t kept) {
    const std::size_t wanted = SaturatingSum(needed, growthMargin_ > needed / 2 ? growthMargin_ : needed / 2);
    // A request that cannot be met gives the block up with all it holds.
    return block_.Grow(wanted, kept);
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
