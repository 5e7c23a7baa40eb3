/*
 * Turns a Markdown page into entries with their fenced blocks, and splits a written command line
 * into words. ReadReferencePage loads the file and hands its text to ParseReferencePage, which
 * goes through the lines once; what follows a heading belongs to the entry pushed last. Nothing is
 * kept between calls.
 */
#include "qzrhost/reference_pages.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qzrhost {
namespace {

std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// The level of a Markdown heading line (1 to 6), or 0.
std::size_t HeadingLevel(const std::string& line) {
    std::size_t level = 0;
    while (level < line.size() && line[level] == '#') ++level;
    // The blank is required: "### X" gives 3, while "###X" and a run of seven # give 0.
    return level >= 1 && level <= 6 && level < line.size() && line[level] == ' ' ? level : 0;
}

}  // namespace

ReferencePage ParseReferencePage(std::string_view markdown) {
    ReferencePage page;
    std::istringstream lines{std::string(markdown)};
    std::string line;
    int number = 0;
    std::optional<ReferenceBlock> open;
    std::size_t fence = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The file is read in binary mode, so CRLF line ends arrive here with their \r.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t ticks = 0;
        while (ticks < line.size() && line[ticks] == '`') ++ticks;
        if (open) {
            // A block opened by four backticks takes a line of three as text and ends at a bare
            // line of four or five.
            if (ticks >= fence && Trim(std::string_view(line).substr(ticks)).empty()) {
                (page.entries.empty() ? page.beforeEntries : page.entries.back().blocks).push_back(*open);
                open.reset();
            } else {
                open->text += line + "\n";
            }
        } else if (ticks >= 3) {
            open = ReferenceBlock{Trim(std::string_view(line).substr(ticks)), "", number};
            fence = ticks;
        } else if (const std::size_t level = HeadingLevel(line); level == 3) {
            page.entries.push_back({Trim(std::string_view(line).substr(level)), number, {}, {}});
        } else if (level != 0 && level < 3 && !page.entries.empty()) {
            // Ends the method's entry, so that later lines and blocks do not join it. Before the
            // first entry nothing is pushed, and blocks go to beforeEntries.
            page.entries.push_back({"", number, {}, {}});
        }
        // Comes after the branches, so a heading is the first line of its own entry.
        if (!page.entries.empty()) page.entries.back().lines.push_back(line);
    }
    return page;
}

std::optional<ReferencePage> ReadReferencePage(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return ParseReferencePage(text.str());
}

std::optional<std::vector<Word>> SplitWords(std::string_view line) {
    std::vector<Word> words;
    std::optional<Word> word;  // the word being read, once it has begun
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (word) words.push_back(*word);
            word.reset();
            continue;
        }
        // An opening quote begins a word too, which is how '' yields an empty one.
        if (!word) word = Word{};
        if (c == '\'' || c == '"') {
            const std::size_t close = line.find(c, i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            // Quoted text joins what it touches: a"b c"d is the one word ab cd, marked quoted.
            word->text += line.substr(i + 1, close - i - 1);
            word->quoted = true;
            i = close;
        } else {
            word->text += c;
        }
    }
    if (word) words.push_back(*word);
    return words;
}

std::string PageStem(const std::string& path) { return std::filesystem::u8path(path).stem().string(); }

}  // namespace qzrhost
