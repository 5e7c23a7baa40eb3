// qzrhost help NAME: a method's entry in the reference (docs/reference/*.md), where each entry begins
// with a level-3 heading holding the method's name as registered ("### CombineQZR", class methods
// "### Picture.CombineQZR") and runs to the next heading of level 3 or less.
#pragma once

#include <string>

namespace qzrhost {

// The reference folder of the source tree this tool was built from (under Wine: through drive Z:).
std::string DefaultReferenceFolder();

// Prints every entry whose heading names `name` (with or without QZR, any case, "Picture." before a
// class method's name, which may be left out); 0 when one was found, else 1 after a one-line error.
int PrintReferenceEntry(const std::string& folder, const std::string& name);

}  // namespace qzrhost
