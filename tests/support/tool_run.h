// A program run as a child process, natively or (in the Windows build, under Wine) as a Windows
// process, with its output and errors in files: how the tests run the built qzrhost.
#pragma once

#include <string>
#include <vector>

namespace qzrtest {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A path from the Linux side (CTest's) as the Windows process under Wine opens it: drive Z: is /.
std::string LocalPath(std::string path);

// Runs `program` with `arguments` in `folder` (empty: this process's own), its standard output and
// errors written to `outputBase`.out and .err and read back.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputBase,
                   const std::string& folder = "");

}  // namespace qzrtest
