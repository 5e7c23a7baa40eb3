#pragma once

namespace qzrhost {

// Loads every built plug-in library in its own host, lists what it registered and calls a few of its
// methods on sample arguments. 0 when every load and call was clean.
int Demo();

}  // namespace qzrhost
