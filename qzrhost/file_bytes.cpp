#include "qzrhost/file_bytes.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace qzrhost {
namespace {

// The path as the file system names it. A path that is not UTF-8 cannot name a file on Windows, where
// the conversion to wide characters refuses it.
bool FileSystemPath(const std::string& path, std::filesystem::path& out) {
    try {
        out = std::filesystem::u8path(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

#if defined(_WIN32)
std::FILE* OpenForReading(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"rb"); }
#else
std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }
#endif

}  // namespace

std::string ByteCount(unsigned long long bytes, const char* noun) {
    const std::string exact = std::to_string(bytes) + " " + noun;
    // In the units that sizes are written in on the command line.
    for (const auto& [unit, shift] : {std::pair{'M', 20}, std::pair{'k', 10}}) {
        if (bytes >= (1ull << shift) && bytes % (1ull << shift) == 0) {
            return std::to_string(bytes >> shift) + unit + " (" + exact + ")";
        }
    }
    return exact;
}

bool ReadFileBytes(const std::string& path, std::size_t limit, std::string& bytes, std::string* error) {
    std::filesystem::path file;
    std::error_code failure;
    if (!FileSystemPath(path, file)) {
        *error = "no such file (the name is not UTF-8)";
        return false;
    }
    const std::filesystem::file_status status = std::filesystem::status(file, failure);
    if (status.type() == std::filesystem::file_type::not_found) {
        *error = "no such file";
        return false;
    }
    if (status.type() == std::filesystem::file_type::directory) {
        *error = "it is a folder, not a file";
        return false;
    }
    const std::unique_ptr<std::FILE, FileCloser> stream(OpenForReading(file));
    if (stream == nullptr) {
        *error = "it cannot be opened";
        return false;
    }
    bytes.clear();
    if (status.type() == std::filesystem::file_type::regular) {
        const std::uintmax_t size = std::filesystem::file_size(file, failure);
        if (!failure && size > limit) {
            *error = "it holds " + ByteCount(size) + ", more than the " + ByteCount(limit) + " the tool reads";
            return false;
        }
        if (!failure) bytes.reserve(static_cast<std::size_t>(size));
    }
    // Read in pieces, up to the limit: a device or a pipe says nothing of its size.
    char piece[1 << 16];
    for (;;) {
        const std::size_t read = std::fread(piece, 1, sizeof piece, stream.get());
        if (bytes.size() + read > limit) {
            *error = "it holds more than the " + ByteCount(limit) + " the tool reads";
            bytes.clear();
            return false;
        }
        bytes.append(piece, read);
        if (read < sizeof piece) break;
    }
    if (std::ferror(stream.get()) != 0) {
        *error = "it cannot be read";
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace qzrhost
