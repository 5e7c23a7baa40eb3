// qzrhost compare: whether two folders hold the same pictures, PNG file by PNG file, compared by their
// decoded colours (two codecs compress the same pixels into different bytes).
#pragma once

#include <string>

namespace qzrhost {

// Every PNG under either folder must be at the same relative path in the other, with the same size and
// colours. Prints one line per difference and a summary; 0 when they are the same.
int ComparePictureFolders(const std::string& first, const std::string& second);

}  // namespace qzrhost
