// Every declaration the three deliverables register, each with arguments on which it succeeds: texts
// past the working block's inline bytes and the SIMD kernels' steps, pictures and blocks wider than a
// vector of pixels. The concurrency and fault-sweep tests call them all, through any simulated host
// that has loaded the libraries (a thread's own host too), and compare what the calls leave.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testhost/sim_host.h"

namespace qzrtest {

// The libraries whose declarations the cases cover, in the order loaded.
inline constexpr std::string_view kDeliverables[] = {"TextToolsPlugin", "ComposerPlugin", "PixelMemoryPlugin"};

// One registered declaration: a global method (no class name) or a method of a class extension.
struct MethodCase {
    std::string className;
    const testhost::RegisteredMethod* method = nullptr;
    std::string Name() const { return (className.empty() ? "" : className + ".") + method->declaration; }
};

// Every declaration registered with `host`, globals first, in registration order.
std::vector<MethodCase> RegisteredCases(const testhost::SimHost& host);

// The arguments of one call, made on the host that calls; the instance of a class method apart.
struct CaseArguments {
    std::optional<testhost::Arg> instance;
    std::vector<testhost::Arg> args;
};

// Arguments on which the method succeeds: chosen by each parameter's type and name (the name tells a
// length from an offset or a colour) and, for the decoders, by what their text must be.
// The quoted-printable line length is the library's one setting shared by every call: its cases set
// the length it has from the start, so that calls on other threads read the same.
// With `ExpandingTexts`, the texts are of two-byte characters whose every byte the escaping coders
// expand, so that their outputs outgrow the blocks they start with. With `LowDepthPictures`, the pictures
// read are of 16 bits and masks of 8, which the picture methods redraw into copies before they read them.
enum class ArgumentShape { Mixed, ExpandingTexts, LowDepthPictures };
CaseArguments SucceedingArguments(testhost::SimHost& host, const MethodCase& c,
                                  ArgumentShape shape = ArgumentShape::Mixed);

testhost::CallResult CallCase(testhost::SimHost& host, const MethodCase& c, const CaseArguments& arguments);

// What a call left, as text to compare between runs: its result (a string's bytes and encoding, a
// picture's pixels) and the contents of every argument object afterwards, since some methods write into
// their arguments (the destination picture or block, a cleared string).
std::string Outcome(const testhost::SimHost& host, const testhost::CallResult& result, const CaseArguments& arguments);

// Whether the result is the declared type's failure value: nil, false or 0 (and no result at all).
bool IsFailureValue(const testhost::CallResult& result);

}  // namespace qzrtest
