// qzrhost: the simulated host on the command line.
//   qzrhost list <plugin>                               its version and what it registers
//   qzrhost call <plugin> <name or declaration> [args...] [--out DIR]
//                                                       one method, arguments as in console.h
//   qzrhost help [NAME]                                 the commands, or a method's reference entry
//   qzrhost check PAGE.md...                            the stated results of reference pages, run
//   qzrhost demo [DIR]                                  the showcase (demo.h), into DIR (./qzr-demo)
//   qzrhost compare DIR DIR                             whether two folders hold the same pictures
//   qzrhost time [--seconds S] [--stack 4|16] <plugin> <name or declaration> [args...]
//                                                       one method's rate beside memcpy (timing.h)
// <plugin> is a plug-in name (TextToolsPlugin: the library of this build) or a path to a library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "qzrhost/call_command.h"
#include "qzrhost/check_command.h"
#include "qzrhost/console.h"
#include "qzrhost/demo.h"
#include "qzrhost/picture_compare.h"
#include "qzrhost/reference_help.h"
#include "qzrhost/timing.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace qzrhost {
namespace {

void PrintUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: qzrhost list <plugin>\n"
                 "       qzrhost call <plugin> <name or declaration> [arguments...] [--out DIR] [--full]\n"
                 "       qzrhost help [--reference DIR] [NAME]\n"
                 "       qzrhost check PAGE.md...\n"
                 "       qzrhost demo [DIR]\n"
                 "       qzrhost compare DIR DIR\n"
                 "       qzrhost time [--seconds S] [--stack 4|16] <plugin> <name or declaration> [arguments...]\n"
                 "<plugin>: a name such as TextToolsPlugin (found in %s) or a library's path.\n"
                 "A method by its name (CombineQZR, combine, Picture.Combine: any case, QZR optional, Picture. for a\n"
                 "class method, whose first argument is then the picture it is called on), the overload chosen by the\n"
                 "number and kinds of the arguments; or by its whole declaration, as `list` shows it.\n"
                 "Arguments: pictures as png:FILE (32-bit), png24:FILE, png16:FILE, png8:FILE; memory blocks as\n"
                 "file:FILE; colours as #RRGGBB; integers as 12, -3 or 0x1F; booleans as true or false; strings as\n"
                 "UTF-8 text, nil, hex:414243, utf16:text, latin1:text, macroman:text, ascii:text or raw:text;\n"
                 "integer arrays as array:1,2,3 or file:FILE; word:0x100 passes a raw 32-bit word. Generated:\n"
                 "text:SIZE, bytes:SIZE (strings), picture:WxH[xDEPTH], block:SIZE, ramp:N; SIZE takes k or M.\n"
                 "--out DIR writes a picture result as DIR/result.png, each picture argument the call changed as\n"
                 "DIR/argN.png (N counts the arguments from 1), memory blocks likewise as .bin files, a string\n"
                 "result whole as DIR/result.txt. Strings print their first 48 bytes and their length; --full\n"
                 "prints them whole.\n"
                 "help NAME prints the method's entry in the reference (%s).\n"
                 "check runs the `check` blocks of reference pages (the page's name is the library's) and reports\n"
                 "every call that does not give the result its line states.\n"
                 "demo runs the showcase and writes its pictures and an index.html into DIR (./qzr-demo).\n"
                 "compare tells whether two folders hold the same PNG pictures, pixel by pixel.\n"
                 "time calls the method for S seconds (1 by default) and prints its rate beside memcpy of the\n"
                 "same bytes; in the 32-bit build --stack 4 times it on a stack aligned to 4 bytes only.\n",
                 testhost::PluginDirectory().c_str(), DefaultReferenceFolder().c_str());
}

// The usage line of each command, as the error of a command line that does not fit it quotes it.
struct CommandUsage {
    const char* command;
    const char* usage;
};
constexpr CommandUsage kCommandUsages[] = {
    {"list", "qzrhost list <plugin>"},
    {"call", "qzrhost call <plugin> <name or declaration> [arguments...] [--out DIR] [--full]"},
    {"help", "qzrhost help [--reference DIR] [NAME]"},
    {"check", "qzrhost check PAGE.md..."},
    {"demo", "qzrhost demo [DIR]"},
    {"compare", "qzrhost compare DIR DIR"},
    {"time", "qzrhost time [--seconds S] [--stack 4|16] <plugin> <name or declaration> [arguments...]"},
};

const char* UsageOf(const std::string& command) {
    for (const CommandUsage& known : kCommandUsages) {
        if (command == known.command) return known.usage;
    }
    return "";
}

// A command line the tool does not understand: one line saying what is wrong with it, status 2.
int Usage(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "qzrhost: no command given; `qzrhost help` lists the commands\n");
        return 2;
    }
    for (const CommandUsage& known : kCommandUsages) {
        if (args[1] == known.command) {
            std::fprintf(stderr, "qzrhost: %s does not take these arguments; it is used as: %s\n", known.command,
                         known.usage);
            return 2;
        }
    }
    std::fprintf(stderr,
                 "qzrhost: there is no command '%s'; the commands are list, call, help, check, demo, compare and time "
                 "(`qzrhost help` shows how each is used)\n",
                 args[1].c_str());
    return 2;
}

int List(const std::string& plugin) {
    testhost::SimHost host;
    const std::string path = ResolvePluginPath(plugin);
    if (!LoadOrReport(host, path)) return 1;
    std::printf("%s\n", path.c_str());
    // Natively only the version is known (see PluginLibrary::Version).
    const testhost::LibraryVersion version = host.libraries().back()->Version();
    std::printf("  version %s (product %s)\n", version.fileVersion.empty() ? "none" : version.fileVersion.c_str(),
                version.productVersion.empty() ? "none" : version.productVersion.c_str());
    if (!version.description.empty())
        std::printf("  %s; %s\n", version.productName.c_str(), version.description.c_str());
    if (!version.copyright.empty()) std::printf("  %s\n", version.copyright.c_str());
    PrintRegistrations(host, "  ");
    return 0;
}

// call <plugin> <name> [arguments...] [--out DIR]
int CallCommand(const std::vector<std::string>& args) {
    CallOutput output;
    std::vector<std::string> arguments;
    for (std::size_t i = 4; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 == args.size()) {
                std::fprintf(stderr, "qzrhost: --out needs a folder\n");
                return 2;
            }
            output.folder = args[++i];
        } else if (args[i] == "--full") {
            output.full = true;
        } else {
            arguments.push_back(args[i]);
        }
    }
    return Call(args[2], args[3], arguments, output);
}

int Help(const std::vector<std::string>& args) {
    std::string folder = DefaultReferenceFolder();
    std::size_t next = 2;
    if (args.size() > next + 1 && args[next] == "--reference") {
        folder = args[next + 1];
        next += 2;
    }
    if (args.size() == next) {
        PrintUsage(stdout);
        return 0;
    }
    if (args.size() != next + 1) return Usage(args);
    return PrintReferenceEntry(folder, args[next]);
}

// The arguments as UTF-8. Windows hands main() its arguments in the ANSI code page, which cannot hold
// every character, so there they are read from the wide command line.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#if defined(_WIN32)
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 0; i < count; ++i) {
            const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string argument(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
            if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
            argument.pop_back();  // the terminating zero
            arguments.push_back(std::move(argument));
        }
        LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

// The command of `args` (the program's name first), its exit status.
int RunCommand(const std::vector<std::string>& args) {
    if (args.size() < 2) return Usage(args);
    const std::string& command = args[1];
    if (command == "list" && args.size() == 3) return List(args[2]);
    if (command == "call" && args.size() >= 4) return CallCommand(args);
    if (command == "help" || command == "--help" || command == "-h") return Help(args);
    if (command == "check" && args.size() >= 3) {
        return CheckPages(std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (command == "demo" && args.size() <= 3) return Demo(args.size() == 3 ? args[2] : "qzr-demo");
    if (command == "compare" && args.size() == 4) return ComparePictureFolders(args[2], args[3]);
    if (command == "time") {
        TimingOptions options;
        std::size_t next = 2;
        while (args.size() > next + 1 && (args[next] == "--seconds" || args[next] == "--stack")) {
            const std::string& value = args[next + 1];
            if (args[next] == "--stack") {
                if (value != "4" && value != "16") {
                    std::fprintf(stderr, "qzrhost: --stack is 4 or 16, not '%s'\n", value.c_str());
                    return 2;
                }
                options.stack =
                    value == "4" ? testhost::CallStack::FourByteAligned : testhost::CallStack::SixteenByteAligned;
            } else {
                char* end = nullptr;
                options.seconds = std::strtod(value.c_str(), &end);
                if (end == value.c_str() || *end != '\0' || !(options.seconds > 0 && options.seconds <= 3600)) {
                    std::fprintf(stderr, "qzrhost: --seconds is a number above 0 and at most 3600, not '%s'\n",
                                 value.c_str());
                    return 2;
                }
            }
            next += 2;
        }
        if (args.size() < next + 2) return Usage(args);
        // An option after the method would be timed as one of its arguments (a string "--seconds"); a
        // string that is meant so can be given as raw:--seconds.
        for (std::size_t i = next + 2; i < args.size(); ++i) {
            if (args[i] == "--seconds" || args[i] == "--stack") {
                std::fprintf(stderr, "qzrhost: %s goes before the library: %s\n", args[i].c_str(), UsageOf("time"));
                return 2;
            }
        }
        return Time(args[next], args[next + 1], std::vector<std::string>(args.begin() + next + 2, args.end()), options);
    }
    return Usage(args);
}

}  // namespace
}  // namespace qzrhost

int main(int argc, char** argv) {
    // Whatever fails inside, the tool ends with one line and status 1, never by an exception.
    try {
        return qzrhost::RunCommand(qzrhost::Utf8Arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "qzrhost: not enough memory for what was asked\n");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "qzrhost: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "qzrhost: an unexpected failure\n");
    }
    return 1;
}
