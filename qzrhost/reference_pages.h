// The pages of the method reference (docs/reference/*.md) as `qzrhost help`, `qzrhost check` and the
// reference test read them: each entry begins with a level-3 heading holding a method's name as
// registered ("### CombineQZR", class methods "### Picture.CombineQZR") and runs to the next heading of
// level 3 or less; its fenced blocks carry their info string (declaration, example, check).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzrhost {

struct ReferenceBlock {
    std::string info;  // the fence's info string
    std::string text;  // the lines between the fences, each ending in "\n"
    int line = 0;      // of the opening fence
};

struct ReferenceEntry {
    // Empty for what follows a heading of level 1 or 2 until the next entry: outside every entry.
    std::string heading;
    int line = 0;                    // of the heading
    std::vector<std::string> lines;  // the heading and every line up to the next heading of level 3 or less
    std::vector<ReferenceBlock> blocks;
};

struct ReferencePage {
    std::vector<ReferenceEntry> entries;
    std::vector<ReferenceBlock> beforeEntries;  // fenced blocks before the first entry
};

// A fence closes only with as many backticks or more and nothing after them, so a block may show a
// shorter fence inside it; a heading inside a block is no heading.
ReferencePage ParseReferencePage(std::string_view markdown);

// The page in the file at `path` (UTF-8), or nothing when it cannot be read.
std::optional<ReferencePage> ReadReferencePage(const std::string& path);

// The page's library: "ComposerPlugin" for .../ComposerPlugin.md.
std::string PageStem(const std::string& path);

// The words of a command line written in a page, quoted as a shell quotes them: '...' and "..." hold
// blanks (no escapes), so '' is an empty word. Each word says whether any of it was quoted. Nothing
// when a quote does not close.
struct Word {
    std::string text;
    bool quoted = false;
};
std::optional<std::vector<Word>> SplitWords(std::string_view line);

}  // namespace qzrhost
