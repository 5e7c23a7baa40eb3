// qzrhost: the simulated host on the command line.
//   qzrhost list <plugin>                               its version and what it registers
//   qzrhost call <plugin> "<declaration>" [args...]     one method, arguments as in console.h
//   qzrhost demo                                        every built library, with a few sample calls
//   qzrhost time [--seconds S] [--stack 4|16] <plugin> "<declaration>" [args...]
//                                                       one method's rate beside memcpy (timing.h)
// <plugin> is a plug-in name (TextToolsPlugin: the library of this build) or a path to a library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testhost/tool/console.h"
#include "testhost/tool/demo.h"
#include "testhost/tool/timing.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace qzrhost {
namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qzrhost list <plugin>\n"
                 "       qzrhost call <plugin> \"<declaration>\" [arguments...]\n"
                 "       qzrhost demo\n"
                 "       qzrhost time [--seconds S] [--stack 4|16] <plugin> \"<declaration>\" [arguments...]\n"
                 "<plugin>: a name such as TextToolsPlugin (found in %s) or a library's path.\n"
                 "Arguments: strings as UTF-8 text, nil, hex:414243, utf16:text, latin1:text, macroman:text,\n"
                 "ascii:text or raw:text; integers as 12, -3 or 0x1F; booleans as true or false; word:0x100\n"
                 "passes a raw 32-bit word. Generated: text:SIZE, bytes:SIZE (strings), picture:WxH[xDEPTH],\n"
                 "block:SIZE, array:1,2,3, ramp:N; SIZE takes k or M (64k, 16M). `time` calls the method (on\n"
                 "a class method the first argument is the instance) for S seconds (1 by default) and prints\n"
                 "its rate beside memcpy of the same bytes; in the 32-bit build --stack 4 times it on a stack\n"
                 "aligned to 4 bytes only, instead of 16.\n",
                 testhost::PluginDirectory().c_str());
    return 2;
}

bool LoadOrReport(testhost::SimHost& host, const std::string& path) {
    const testhost::LoadResult loaded = host.Load(path);
    if (!loaded.loaded) {
        std::fprintf(stderr, "qzrhost: %s\n", loaded.report.c_str());
        return false;
    }
    if (!loaded.clean) std::printf("VIOLATIONS while loading:\n%s", loaded.report.c_str());
    return true;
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
    if (!version.description.empty()) std::printf("  %s; %s\n", version.productName.c_str(), version.description.c_str());
    if (!version.copyright.empty()) std::printf("  %s\n", version.copyright.c_str());
    PrintRegistrations(host, "  ");
    return 0;
}

int Call(const std::string& plugin, const std::string& declaration, const std::vector<std::string>& texts) {
    testhost::SimHost host;
    if (!LoadOrReport(host, ResolvePluginPath(plugin))) return 1;
    const testhost::RegisteredMethod* method = host.FindMethod(declaration);
    if (method == nullptr || !method->parsed) {
        std::fprintf(stderr, "qzrhost: no global method is registered as \"%s\"; `qzrhost list %s` shows them\n",
                     declaration.c_str(), plugin.c_str());
        return 1;
    }
    const std::vector<testhost::Parameter>& parameters = method->parsed->parameters;
    if (texts.size() > parameters.size()) {
        std::fprintf(stderr, "qzrhost: %zu arguments for %zu parameters\n", texts.size(), parameters.size());
        return 1;
    }
    std::vector<testhost::Arg> args;
    std::printf("%s\n", declaration.c_str());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string error;
        const std::optional<testhost::Arg> arg = ParseArgument(host, parameters[i].type, texts[i], &error);
        if (!arg) {
            std::fprintf(stderr, "qzrhost: argument %zu (%s): %s\n", i + 1, parameters[i].name.c_str(), error.c_str());
            return 1;
        }
        args.push_back(*arg);
        const bool isString = parameters[i].type == testhost::ValueType::String;
        std::printf("  %s = %s\n", parameters[i].name.c_str(),
                    isString ? DescribeString(host, reinterpret_cast<const hostabi::HostString*>(arg->word())).c_str()
                             : texts[i].c_str());
    }
    const testhost::CallResult result = host.Call(*method, args);
    PrintResult(host, result, "  ");
    host.ReleaseTestReferences();
    return result.clean ? 0 : 1;
}

// The arguments as UTF-8. Windows hands main() its arguments in the ANSI code page, which cannot hold
// every character, so there they are read from the wide command line.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#if defined(_WIN32)
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        std::vector<std::string> arguments;
        for (int i = 0; i < count; ++i) {
            // The first call only measures. A length of -1 means the input ends at its zero, and
            // the size returned then counts that zero too.
            const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            // If the conversion fails, the string holds a single zero byte, which the pop_back
            // below removes; the argument becomes empty but keeps its place, so later positions do
            // not shift.
            std::string argument(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
            if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), size, nullptr, nullptr);
            argument.pop_back();  // the terminating zero
            arguments.push_back(std::move(argument));
        }
        // CommandLineToArgvW returns the pointers and the strings in one block, which the caller
        // frees with LocalFree; the copies above must be finished by then.
        LocalFree(wide);
        return arguments;
    }
#endif
    // Also the way out on Windows if the command line could not be split.
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace
}  // namespace qzrhost

int main(int argc, char** argv) {
    const std::vector<std::string> args = qzrhost::Utf8Arguments(argc, argv);
    if (args.size() < 2) return qzrhost::Usage();
    const std::string& command = args[1];
    if (command == "list" && args.size() == 3) return qzrhost::List(args[2]);
    if (command == "call" && args.size() >= 4) {
        return qzrhost::Call(args[2], args[3], std::vector<std::string>(args.begin() + 4, args.end()));
    }
    if (command == "demo" && args.size() == 2) return qzrhost::Demo();
    if (command == "time") {
        qzrhost::TimingOptions options;
        std::size_t next = 2;
        while (args.size() > next + 1 && (args[next] == "--seconds" || args[next] == "--stack")) {
            const std::string& value = args[next + 1];
            if (args[next] == "--stack") {
                if (value != "4" && value != "16") return qzrhost::Usage();
                options.stack = value == "4" ? testhost::CallStack::FourByteAligned
                                             : testhost::CallStack::SixteenByteAligned;
            } else {
                char* end = nullptr;
                options.seconds = std::strtod(value.c_str(), &end);
                if (end == value.c_str() || *end != '\0' || !(options.seconds > 0 && options.seconds <= 3600)) {
                    return qzrhost::Usage();
                }
            }
            next += 2;
        }
        if (args.size() < next + 2) return qzrhost::Usage();
        return qzrhost::Time(args[next], args[next + 1], std::vector<std::string>(args.begin() + next + 2, args.end()),
                             options);
    }
    return qzrhost::Usage();
}
