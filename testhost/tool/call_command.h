// qzrhost call: one registered method, named by its declaration or its name alone, on arguments in the
// syntax of console.h; with an output folder, the pictures and memory blocks it made or changed as files.
#pragma once

#include <string>
#include <vector>

#include "testhost/sim_host.h"

namespace qzrhost {

struct CallOutput {
    // Where result.png / result.bin and argN.png / argN.bin go (N counts the command line's arguments
    // from 1, a class method's instance first); empty: no files.
    std::string folder;
};

// Loads `plugin`, chooses the method, calls it and prints the call; the exit status (0: a clean call
// and every file written). Errors are one line on stderr, with the candidates below when the name
// does not choose one method.
int Call(const std::string& plugin, const std::string& nameOrDeclaration, const std::vector<std::string>& arguments,
         const CallOutput& output);

// Loads the library at `path` into `host`; false after a one-line error naming it.
bool LoadOrReport(testhost::SimHost& host, const std::string& path);

// Writes a picture's colours as an RGB PNG (the fourth byte of a 32-bit picture is not written);
// false after a one-line error.
bool WritePicturePng(const testhost::SimHost& host, const void* picture, const std::string& path);

}  // namespace qzrhost
