#include "texttools/markup/text_buffers.h"

namespace texttools {

void WideTextBuffer::AppendReference(std::string_view name) {
    // Needs (count + name length + 4) × 2 bytes, which holds the two units around the name.
    if (!ReserveUnits(name.size())) return;
    unsigned char* out = block_.data() + 2 * count_;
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
