/*
 * Runs a program to its end as a child process and hands back its exit code with everything it
 * wrote. RunProgram points the child's standard output and errors at two files, waits, then reads
 * them through ReadText; with files instead of pipes, a child that writes a lot cannot stall while
 * nobody reads. The Windows branch must fold the arguments into one command line, which Wide and
 * Quoted prepare, while the other branch passes them as separate strings.
 */
#include "tests/support/tool_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qzrtest {
namespace {

// Binary mode keeps CR LF pairs as written, and a file that cannot be opened reads as empty text.
std::string ReadText(const std::string& path) {
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

#if defined(_WIN32)
std::wstring Wide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
    // The length -1 makes the conversion count and write the terminating null, which is dropped
    // here so that it does not end up inside the command line.
    wide.pop_back();
    return wide;
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: one backslash and a quote become three
        // backslashes and the quote, while those before other characters stay as they are.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}
#endif

}  // namespace

// For example /tmp/a becomes Z:\tmp\a; a path without a leading slash keeps its slashes.
std::string LocalPath(std::string path) {
#if defined(_WIN32)
    if (path.starts_with("/")) {
        path = "Z:" + path;
        for (char& c : path) c = c == '/' ? '\\' : c;
    }
#endif
    return path;
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& outputBase,
                   const std::string& folder) {
    const std::string outPath = outputBase + ".out", errPath = outputBase + ".err";
    ToolRun run;
#if defined(_WIN32)
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(Wide(outPath).c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(Wide(errPath).c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr);
    std::wstring command = Quoted(Wide(program));
    for (const std::string& argument : arguments) command += L" " + Quoted(Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring directory = Wide(folder);
    // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
    // must be on for the child to receive the two files.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.empty() ? nullptr : directory.c_str(), &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.status = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    CloseHandle(err);
#else
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so a relative outputBase means the same folder here as when the
        // parent reads the files back. A relative program path, however, is resolved after it,
        // from `folder`.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit leaves the parent's copied stdio buffers unflushed.
        _exit(127);
    }
    int status = 0;
    // The status stays -1 when fork or the wait fails, or when a signal ended the child.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
#endif
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
#if defined(_WIN32)
    // The Windows tool writes text lines ending in CR LF.
    for (std::string* text : {&run.out, &run.err}) {
        std::string lines;
        for (std::size_t i = 0; i < text->size(); ++i) {
            // Only a CR directly before LF goes: CR CR LF becomes CR LF, and a lone CR stays.
            if (!((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')) lines += (*text)[i];
        }
        *text = std::move(lines);
    }
#endif
    return run;
}

}  // namespace qzrtest
