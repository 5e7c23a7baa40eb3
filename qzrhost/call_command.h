// qzrhost call: one registered method, named by its declaration or its name alone, on arguments in the
// syntax of console.h; with an output folder, the pictures and memory blocks it made or changed as files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testhost/sim_host.h"

namespace qzrhost {

// An argument as the method was given it, with the type of its parameter ("Self" is a picture).
struct PassedArgument {
    testhost::ValueType type = testhost::ValueType::None;
    testhost::Arg arg{nullptr};
};

// What a caller looks at after the call, while the arguments and the result are still alive: the host
// (in which it may make values to compare with), every argument as passed, and the result.
using CallInspector =
    std::function<void(testhost::SimHost&, const std::vector<PassedArgument>&, const testhost::CallResult&)>;

struct CallOutput {
    // Where result.png / result.bin / result.txt (a string's bytes) and argN.png / argN.bin go (N counts
    // the command line's arguments from 1, a class method's instance first); empty: no files.
    std::string folder;
    bool quiet = false;     // nothing printed: the outcome tells all
    CallInspector inspect;  // called after a call that took place, when given
    bool full = false;      // strings printed whole, not cut after kPreviewBytes (console.h)
};

struct CallOutcome {
    int status = 1;                  // 0: a clean call and every file written
    std::string declaration;         // of the method called ("Picture." before a class method's)
    std::string result;              // the result: "true", a number, a string's text in UTF-8, "nil", "picture WxHxD"
    std::string resultNote;          // a string result's bytes and encoding as `call` prints them
    std::vector<std::string> files;  // the names written in the folder, e.g. "arg1.png", "result.png"
    std::vector<std::string> argumentNames;  // the parameters' names, "Self" first for a class method
    std::string error;                       // why the status is not 0: one line, candidates below
};

// Loads `plugin`, chooses the method, calls it and (unless quiet) prints the call and every argument the
// call changed, as it is after the call. An argument same:N passes the object of argument N (counted
// from 1) again, so that one picture can be both source and destination. Errors are one line
// on stderr, with the candidates below when the name does not choose one method.
CallOutcome RunCall(const std::string& plugin, const std::string& nameOrDeclaration,
                    const std::vector<std::string>& arguments, const CallOutput& output);
inline int Call(const std::string& plugin, const std::string& nameOrDeclaration,
                const std::vector<std::string>& arguments, const CallOutput& output) {
    return RunCall(plugin, nameOrDeclaration, arguments, output).status;
}

// Empty when `path` names a file, else the error that says it does not.
std::string MissingLibrary(const std::string& path);

// Loads the library at `path` into `host`; false after a one-line error naming it (printed, or in
// `error` when it is given).
bool LoadOrReport(testhost::SimHost& host, const std::string& path, std::string* error = nullptr);

// Writes `bytes` to the file at `path` (UTF-8), replacing it; false with `error` set.
bool WriteBytes(std::string_view bytes, const std::string& path, std::string* error);

// Writes a picture's colours as an RGB PNG (the fourth byte of a 32-bit picture is not written);
// false with `error` set.
bool WritePicturePng(const testhost::SimHost& host, const void* picture, const std::string& path, std::string* error);

}  // namespace qzrhost
