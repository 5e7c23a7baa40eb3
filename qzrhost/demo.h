// qzrhost demo: the showcase. It makes its own input pictures (a photograph-like scene, a second
// picture, a soft mask, grey shapes, colour tables), runs a series of calls on them through the same
// path as `qzrhost call` (pictures and memory blocks passed on between steps as PNG and .bin files),
// and writes every picture into a folder with an index.html that shows each step's inputs and results
// beside the call that made them.
#pragma once

#include <string>

namespace qzrhost {

// Runs the showcase into `folder` (made if missing); one line per step on stdout. 0 when every load
// and call was clean and every result as expected.
int Demo(const std::string& folder);

}  // namespace qzrhost
