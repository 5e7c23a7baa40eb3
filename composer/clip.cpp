#include "composer/clip.h"

namespace composer {
namespace {

// Moves both starts of one axis by `shift` and shortens the extent by as much.
void Advance(std::int64_t& start, std::int64_t& partnerStart, std::int64_t& extent, std::int64_t shift) {
    extent -= shift;
    partnerStart += shift;
    start = 0;
}

}  // namespace

bool ClipRectangle(Placement& p, std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t destWidth,
                   std::int32_t destHeight) {
    // The order matters: each rule sees what the ones before it left.
    if (p.sourceX < 0) Advance(p.sourceX, p.destX, p.width, -p.sourceX);
    if (p.sourceY < 0) Advance(p.sourceY, p.destY, p.height, -p.sourceY);
    if (p.destX < 0) Advance(p.destX, p.sourceX, p.width, -p.destX);
    if (p.destY < 0) Advance(p.destY, p.sourceY, p.height, -p.destY);
    // These two are implied by the next two (a start at or past the far edge leaves an extent of 0 or
    // less there too, and nothing after them makes it positive again); they stand as the rules are
    // stated, and say early what the later ones would find.
    if (p.destX >= destWidth) p.width = 0;
    if (p.destY >= destHeight) p.height = 0;
    if (p.destX + p.width > destWidth) p.width = destWidth - p.destX;
    if (p.destY + p.height > destHeight) p.height = destHeight - p.destY;
    if (p.sourceX + p.width > sourceWidth) p.width = sourceWidth - p.sourceX;
    if (p.sourceY + p.height > sourceHeight) p.height = sourceHeight - p.sourceY;
    return p.width > 0 && p.height > 0;
}

}  // namespace composer
