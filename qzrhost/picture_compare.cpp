/*
 * Builds the sorted set of relative PNG paths under each of two folders and walks the union of
 * both sets. A name found on one side alone is reported at once; otherwise both files are decoded
 * through ReadPng and compared by size, then by colours. The first check that fails prints its
 * line and ends the work on that name. The result serves as an exit status.
 */
#include "qzrhost/picture_compare.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numeric>
#include <set>

#include "qzrhost/png_file.h"

namespace qzrhost {
namespace {

// Names are kept relative to the folder with forward slashes, so equal paths under both roots are
// equal strings. The extension must be exactly ".png" in lower case. After a failure the set may
// be partial and `error` is set.
std::set<std::string> PngFiles(const std::string& folder, std::string* error) {
    std::set<std::string> files;
    std::error_code failure;
    const std::filesystem::path root = std::filesystem::u8path(folder);
    for (auto item = std::filesystem::recursive_directory_iterator(root, failure);
         !failure && item != std::filesystem::recursive_directory_iterator(); item.increment(failure)) {
        if (item->path().extension() == ".png") files.insert(item->path().lexically_relative(root).generic_string());
    }
    if (failure) *error = folder + ": " + failure.message();
    return files;
}

}  // namespace

int ComparePictureFolders(const std::string& first, const std::string& second) {
    std::string firstError, secondError;
    const std::set<std::string> inFirst = PngFiles(first, &firstError);
    const std::set<std::string> inSecond = PngFiles(second, &secondError);
    // The first folder that cannot be read is named: an error is one line.
    if (const std::string& error = firstError.empty() ? secondError : firstError; !error.empty()) {
        std::fprintf(stderr, "qzrhost: cannot read the folder %s\n", error.c_str());
        return 1;
    }
    std::set<std::string> all = inFirst;
    all.insert(inSecond.begin(), inSecond.end());
    std::size_t different = 0;
    for (const std::string& name : all) {
        if (inFirst.count(name) == 0 || inSecond.count(name) == 0) {
            std::printf("%s: only in %s\n", name.c_str(), (inFirst.count(name) != 0 ? first : second).c_str());
            ++different;
            continue;
        }
        RgbImage a, b;
        std::string reason;
        if (!ReadPng(first + "/" + name, a, &reason) || !ReadPng(second + "/" + name, b, &reason)) {
            std::printf("%s: cannot be read: %s\n", name.c_str(), reason.c_str());
            ++different;
            continue;
        }
        if (a.width != b.width || a.height != b.height) {
            std::printf("%s: %d x %d against %d x %d pixels\n", name.c_str(), a.width, a.height, b.width, b.height);
            ++different;
            continue;
        }
        // The sizes are equal here, so the second range is as long as the first, which this form
        // of std::mismatch requires.
        const auto mismatch = std::mismatch(a.colors.begin(), a.colors.end(), b.colors.begin());
        if (mismatch.first != a.colors.end()) {
            const std::size_t at = static_cast<std::size_t>(mismatch.first - a.colors.begin());
            // Adds 1 for each unequal pair. The index becomes column and row: at width 4, index 6
            // is (2, 1).
            const std::size_t count = static_cast<std::size_t>(
                std::inner_product(a.colors.begin(), a.colors.end(), b.colors.begin(), std::size_t{0}, std::plus<>(),
                                   [](std::uint32_t x, std::uint32_t y) { return std::size_t{x != y}; }));
            std::printf("%s: %zu pixels differ, the first at (%zu, %zu): %06X against %06X\n", name.c_str(), count,
                        at % static_cast<std::size_t>(a.width), at / static_cast<std::size_t>(a.width),
                        static_cast<unsigned>(*mismatch.first), static_cast<unsigned>(*mismatch.second));
            ++different;
        }
    }
    std::printf("%zu pictures compared, %zu differ\n", all.size(), different);
    // Two folders without a PNG give 1, since nothing was compared.
    return different == 0 && !all.empty() ? 0 : 1;
}

}  // namespace qzrhost
