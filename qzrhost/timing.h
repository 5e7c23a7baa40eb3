// qzrhost time: the rate of one registered method on generated arguments, beside memcpy of the same
// bytes in the same process. It is how the speed of the 32-bit DLLs is known: qzrhost.exe runs them
// under Wine exactly as the native qzrhost runs the native libraries.
#pragma once

#include <string>
#include <vector>

#include "testhost/call_thunk.h"

namespace qzrhost {

struct TimingOptions {
    double seconds = 1.0;  // at least this long for the method, and again for memcpy
    // The stack of the timed calls in the 32-bit build (the checked call always has the 4-byte one):
    // aligned to 16 bytes at the call as gcc's code keeps it, or to 4 only, as some compilers leave it.
    testhost::CallStack stack = testhost::CallStack::SixteenByteAligned;
};

// Times the method `declaration` names (a declaration or a name, as for `qzrhost call`) of `plugin` (a
// global method, or a method of a class extension whose first argument is then the instance) on `arguments` in the syntax of console.h. One checked call first:
// a method that breaks the host's rules is not timed. Prints the figures; the exit status.
int Time(const std::string& plugin, const std::string& declaration, const std::vector<std::string>& arguments,
         const TimingOptions& options);

}  // namespace qzrhost
