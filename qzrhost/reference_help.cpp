#include "qzrhost/reference_help.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qzrhost {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name as headings and the command line are compared: lower case, no QZR suffix, no class prefix
// when `withoutClass`.
std::string Key(std::string name, bool withoutClass) {
    name = Lower(name);
    if (withoutClass) {
        const std::size_t dot = name.find('.');
        if (dot != std::string::npos) name.erase(0, dot + 1);
    }
    if (name.size() > 3 && name.ends_with("qzr")) name.resize(name.size() - 3);
    return name;
}

// The level of a Markdown heading line (1 to 6), or 0.
int HeadingLevel(const std::string& line) {
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes > 6 || hashes == std::string::npos || line[hashes] != ' ') return 0;
    return static_cast<int>(hashes);
}

// The backticks that begin a line, when they are three or more (a code fence), else 0.
std::size_t FenceLength(const std::string& line) {
    const std::size_t ticks = std::min(line.find_first_not_of('`'), line.size());
    return ticks >= 3 ? ticks : 0;
}

struct Entry {
    std::string file;
    std::string heading;
    std::vector<std::string> lines;
};

std::vector<Entry> ReadEntries(const std::filesystem::path& file) {
    std::vector<Entry> entries;
    std::ifstream in(file);
    std::string line;
    std::size_t fence = 0;  // the open code fence's backticks; 0 outside one
    Entry* open = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A fence closes only with as many backticks or more and nothing after them, so a block may show
        // a shorter fence inside it.
        const std::size_t ticks = FenceLength(line);
        const bool closes = fence != 0 && ticks >= fence && line.find_first_not_of("` ") == std::string::npos;
        if (closes) {
            fence = 0;
        } else if (fence == 0 && ticks != 0) {
            fence = ticks;
        }
        const int level = fence != 0 || closes ? 0 : HeadingLevel(line);
        if (level != 0 && level <= 3) open = nullptr;
        if (level == 3) {
            std::string heading = line.substr(4);
            while (!heading.empty() && heading.back() == ' ') heading.pop_back();
            entries.push_back({file.filename().string(), heading, {}});
            open = &entries.back();
        }
        if (open != nullptr) open->lines.push_back(line);
    }
    return entries;
}

}  // namespace

std::string DefaultReferenceFolder() {
    std::string folder = QZR_SOURCE_DIR "/docs/reference";
#if defined(_WIN32)
    // The tool is built on the Linux side of Wine, whose drive Z: is the root of that file system.
    if (folder.starts_with("/")) {
        folder = "Z:" + folder;
        std::replace(folder.begin(), folder.end(), '/', '\\');
    }
#endif
    return folder;
}

int PrintReferenceEntry(const std::string& folder, const std::string& name) {
    std::error_code failure;
    std::vector<std::filesystem::path> pages;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::u8path(folder), failure)) {
        if (item.path().extension() == ".md") pages.push_back(item.path());
    }
    if (failure || pages.empty()) {
        std::fprintf(stderr, "qzrhost: no reference pages in %s%s\n", folder.c_str(),
                     failure ? (": " + failure.message()).c_str() : "");
        return 1;
    }
    std::sort(pages.begin(), pages.end());
    std::vector<Entry> entries;
    for (const std::filesystem::path& page : pages) {
        for (Entry& entry : ReadEntries(page)) entries.push_back(std::move(entry));
    }
    // The name as given first; a class method's name without its class only when nothing else matches.
    std::vector<const Entry*> found;
    for (const bool withoutClass : {false, true}) {
        for (const Entry& entry : entries) {
            if (Key(entry.heading, withoutClass) == Key(name, false)) found.push_back(&entry);
        }
        if (!found.empty()) break;
    }
    if (found.empty()) {
        std::fprintf(stderr, "qzrhost: the reference in %s has no entry for %s\n", folder.c_str(), name.c_str());
        return 1;
    }
    for (const Entry* entry : found) {
        std::printf("%s:\n", entry->file.c_str());
        std::vector<std::string> lines = entry->lines;
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        std::printf("\n");
    }
    return 0;
}

}  // namespace qzrhost
