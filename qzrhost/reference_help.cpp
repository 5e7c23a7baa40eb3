#include "qzrhost/reference_help.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "qzrhost/reference_pages.h"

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
    struct Entry {
        std::string file;
        ReferenceEntry entry;
    };
    std::vector<Entry> entries;
    for (const std::filesystem::path& page : pages) {
        const std::optional<ReferencePage> read = ReadReferencePage(page.string());
        if (!read) continue;
        for (const ReferenceEntry& entry : read->entries) {
            if (!entry.heading.empty()) entries.push_back({page.filename().string(), entry});
        }
    }
    // The name as given first; a class method's name without its class only when nothing else matches.
    std::vector<const Entry*> found;
    for (const bool withoutClass : {false, true}) {
        for (const Entry& entry : entries) {
            if (Key(entry.entry.heading, withoutClass) == Key(name, false)) found.push_back(&entry);
        }
        if (!found.empty()) break;
    }
    if (found.empty()) {
        // A command's name given here is the likely slip: say where the commands are described.
        std::fprintf(stderr,
                     "qzrhost: the reference in %s has no entry for %s (help NAME looks up a method; `qzrhost help` "
                     "alone shows the commands)\n",
                     folder.c_str(), name.c_str());
        return 1;
    }
    for (const Entry* entry : found) {
        std::printf("%s:\n", entry->file.c_str());
        std::vector<std::string> lines = entry->entry.lines;
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        std::printf("\n");
    }
    return 0;
}

}  // namespace qzrhost
