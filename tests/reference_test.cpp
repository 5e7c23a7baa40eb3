// The method reference (docs/reference/) against what the built libraries register: every registered
// declaration stands verbatim in its library's page, in the entry of its method, and the pages show no
// declaration that the library does not register. The examples are checked too: every method an
// example calls is registered, as a global method or (called as p.NameQZR(...)) as a Picture method,
// with a declaration that takes that many arguments.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qzrhost/reference_pages.h"
#include "testhost/declaration.h"
#include "testhost/sim_host.h"

namespace {

constexpr const char* kLibraries[] = {"ComposerPlugin", "TextToolsPlugin", "PixelMemoryPlugin"};
// Every page of the reference; the examples of all of them are checked.
constexpr const char* kPages[] = {"ComposerPlugin.md", "TextToolsPlugin.md", "PixelMemoryPlugin.md",
                                  "README.md",         "installing.md",      "speed.md"};

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- The pages -------------------------------------------------------------------------------------------
// Read as `qzrhost help` reads them (qzrhost/reference_pages.h).

using qzrhost::ReferenceBlock;
using qzrhost::ReferenceEntry;
using qzrhost::ReferencePage;

std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// Every fenced block of the page: those before the first entry, then each entry's.
std::vector<ReferenceBlock> AllBlocks(const ReferencePage& page) {
    std::vector<ReferenceBlock> blocks = page.beforeEntries;
    for (const ReferenceEntry& entry : page.entries) blocks.insert(blocks.end(), entry.blocks.begin(), entry.blocks.end());
    return blocks;
}

// --- The calls of an example ----------------------------------------------------------------------------

struct ExampleCall {
    std::string name;
    bool onInstance = false;    // written as p.NameQZR(...)
    std::optional<int> arguments;  // nothing when no argument list follows the name
    bool operator==(const ExampleCall&) const = default;
};

// The host language's comments (' and //, outside string literals) removed, line by line; string
// literals ("...", with "" for a quote) replaced by "" so that nothing inside them reads as code.
std::string CodeOnly(const std::string& example) {
    std::string code;
    bool inString = false;
    for (std::size_t i = 0; i < example.size(); ++i) {
        const char c = example[i];
        if (inString) {
            if (c == '"' && i + 1 < example.size() && example[i + 1] == '"') {
                ++i;
            } else if (c == '"') {
                inString = false;
                code += '"';
            } else if (c == '\n') {
                inString = false;  // an unterminated literal ends with its line
                code += "\"\n";
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            code += '"';
        } else if (c == '\'' || (c == '/' && i + 1 < example.size() && example[i + 1] == '/')) {
            while (i < example.size() && example[i] != '\n') ++i;
            if (i < example.size()) code += '\n';
        } else {
            code += c;
        }
    }
    return code;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The number of arguments in the list whose '(' is at `open`: top-level commas, nested brackets skipped.
std::optional<int> ArgumentCount(const std::string& code, std::size_t open) {
    int depth = 0, commas = 0;
    bool anything = false;
    for (std::size_t i = open + 1; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(') ++depth;
        if (c == ')') {
            if (depth == 0) return anything ? commas + 1 : 0;
            --depth;
        }
        if (c == ',' && depth == 0) ++commas;
        if (!std::isspace(static_cast<unsigned char>(c))) anything = true;
    }
    return std::nullopt;  // no closing bracket
}

std::vector<ExampleCall> CallsIn(const std::string& example) {
    const std::string code = CodeOnly(example);
    std::vector<ExampleCall> calls;
    for (std::size_t i = 0; i < code.size();) {
        if (!IsNameCharacter(code[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < code.size() && IsNameCharacter(code[end])) ++end;
        const std::string name = code.substr(i, end - i);
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "QZR") == 0) {
            ExampleCall call{name, i > 0 && code[i - 1] == '.', std::nullopt};
            std::size_t next = end;
            while (next < code.size() && (code[next] == ' ' || code[next] == '\t')) ++next;
            if (next < code.size() && code[next] == '(') call.arguments = ArgumentCount(code, next);
            calls.push_back(call);
        }
        i = end;
    }
    return calls;
}

// --- What the libraries register -------------------------------------------------------------------------

struct Registered {
    std::string className;  // empty for a global method
    std::string declaration;
    testhost::Declaration parsed;
};

std::vector<Registered> RegistrationsOf(const std::string& library) {
    testhost::SimHost host;
    const testhost::LoadResult loaded = host.LoadPlugin(library);
    EXPECT_TRUE(loaded.loaded && loaded.clean) << library << ": " << loaded.report;
    std::vector<Registered> registered;
    for (const testhost::RegisteredMethod& method : host.Methods()) {
        EXPECT_TRUE(method.parsed) << method.declaration;
        if (method.parsed) registered.push_back({"", method.declaration, *method.parsed});
    }
    for (const testhost::RegisteredClass& extension : host.ClassExtensions()) {
        for (const testhost::RegisteredMethod& method : extension.methods) {
            EXPECT_TRUE(method.parsed) << method.declaration;
            if (method.parsed) registered.push_back({extension.className, method.declaration, *method.parsed});
        }
    }
    return registered;
}

// The heading an entry of this method has.
std::string HeadingOf(const Registered& method) {
    return method.className.empty() ? method.parsed.name : method.className + "." + method.parsed.name;
}

std::string PagePath(const std::string& page) { return std::string(QZR_REFERENCE_DIR) + "/" + page; }

// --- The parsing itself, on small pages ------------------------------------------------------------------

TEST(ReferenceParsing, FindsEntriesTheirBlocksAndWhatLiesOutside) {
    const ReferencePage page = qzrhost::ParseReferencePage(
        "# Title\n```declaration\nLostQZR()\n```\n### AQZR\ntext\n```declaration\nAQZR(x as integer)\n"
        "AQZR()\n```\n```example\nDim a As Integer = AQZR(1)\n```\n## Next part\n```declaration\nStrayQZR()\n```\n"
        "### Picture.BQZR\n````example\n```\n### NoHeadingQZR\n````\n#### Detail\nmore\n");
    ASSERT_EQ(page.entries.size(), 3u);
    EXPECT_EQ(page.entries[0].heading, "AQZR");
    ASSERT_EQ(page.entries[0].blocks.size(), 2u);
    EXPECT_EQ(page.entries[0].blocks[0].info, "declaration");
    EXPECT_EQ(page.entries[0].blocks[0].text, "AQZR(x as integer)\nAQZR()\n");
    EXPECT_EQ(page.entries[0].blocks[0].line, 7);
    EXPECT_EQ(page.entries[0].blocks[1].info, "example");
    EXPECT_EQ(page.entries[0].lines.front(), "### AQZR");
    EXPECT_EQ(page.entries[0].lines.back(), "```");
    EXPECT_EQ(page.entries[1].heading, "");  // the level-2 heading ended the entry
    ASSERT_EQ(page.entries[1].blocks.size(), 1u);
    EXPECT_EQ(page.entries[1].blocks[0].text, "StrayQZR()\n");
    EXPECT_EQ(page.entries[2].heading, "Picture.BQZR");
    ASSERT_EQ(page.entries[2].blocks.size(), 1u);
    // A longer fence holds a shorter one, and a heading inside a block is none.
    EXPECT_EQ(page.entries[2].blocks[0].text, "```\n### NoHeadingQZR\n");
    EXPECT_EQ(page.entries[2].lines.back(), "more");  // a level-4 heading stays in its entry
    ASSERT_EQ(page.beforeEntries.size(), 1u);
    EXPECT_EQ(page.beforeEntries[0].text, "LostQZR()\n");
}

TEST(ReferenceParsing, CountsTheArgumentsOfEveryCallOutsideStringsAndComments) {
    const std::vector<ExampleCall> calls = CallsIn(
        "Dim s As String = JoinQZR(a, Other(b, c), \"d, e) FakeQZR(\", \"\"\"\")  ' CommentQZR(1)\n"
        "If p.PackQZR(mb, 0) Then x = NoArgsQZR() // SlashQZR(2)\n"
        "NoBracketsQZR a, b\n"
        "Call NestedQZR(InnerQZR(1, 2), (3 + 4))\n");
    const std::vector<ExampleCall> expected = {
        {"JoinQZR", false, 4},       {"PackQZR", true, 2},       {"NoArgsQZR", false, 0},
        {"NoBracketsQZR", false, {}}, {"NestedQZR", false, 2},    {"InnerQZR", false, 2},
    };
    EXPECT_EQ(calls, expected);
}

// --- The reference against the built libraries -----------------------------------------------------------

TEST(Reference, EveryPageOfTheReferenceExists) {
    for (const char* page : kPages) EXPECT_TRUE(ReadFile(PagePath(page))) << "missing: " << PagePath(page);
}

TEST(Reference, EveryPictureAPageLinksExists) {
    for (const char* pageName : kPages) {
        const std::optional<std::string> markdown = ReadFile(PagePath(pageName));
        if (!markdown) continue;  // reported by EveryPageOfTheReferenceExists
        for (std::size_t at = markdown->find("](pictures/"); at != std::string::npos;
             at = markdown->find("](pictures/", at + 1)) {
            const std::size_t end = markdown->find(')', at);
            ASSERT_NE(end, std::string::npos);
            const std::string picture = markdown->substr(at + 2, end - at - 2);
            EXPECT_TRUE(ReadFile(PagePath(picture))) << pageName << " links " << picture << ", which is not there";
        }
    }
}

TEST(Reference, EachLibrarysPageShowsExactlyTheDeclarationsItRegistersEachInItsMethodsEntry) {
    for (const char* library : kLibraries) {
        SCOPED_TRACE(library);
        const std::string path = PagePath(std::string(library) + ".md");
        const std::optional<std::string> markdown = ReadFile(path);
        ASSERT_TRUE(markdown) << "cannot read " << path;
        const ReferencePage page = qzrhost::ParseReferencePage(*markdown);

        const std::vector<Registered> registered = RegistrationsOf(library);
        ASSERT_FALSE(registered.empty());
        // Where the page shows each declaration: "Class.declaration" or the declaration -> entry heading.
        std::map<std::string, std::string> shown;
        for (const ReferenceBlock& block : page.beforeEntries) {
            if (block.info == "declaration") {
                ADD_FAILURE() << path << ":" << block.line << ": a declaration block outside a method's entry";
            }
        }
        for (const ReferenceEntry& entry : page.entries) {
            bool hasExample = false;
            for (const ReferenceBlock& block : entry.blocks) {
                if (block.info == "example") hasExample = true;
                if (block.info != "declaration") continue;
                if (entry.heading.empty()) {
                    ADD_FAILURE() << path << ":" << block.line << ": a declaration block outside a method's entry";
                    continue;
                }
                std::istringstream lines(block.text);
                std::string declaration;
                while (std::getline(lines, declaration)) {
                    if (Trim(declaration).empty()) continue;
                    const std::string className =
                        entry.heading.find('.') != std::string::npos ? entry.heading.substr(0, entry.heading.find('.'))
                                                                     : "";
                    const std::string key = className.empty() ? declaration : className + "." + declaration;
                    if (!shown.emplace(key, entry.heading).second) {
                        ADD_FAILURE() << path << ":" << block.line << ": shown twice: " << declaration;
                    }
                }
            }
            if (!entry.heading.empty() && !hasExample) {
                ADD_FAILURE() << path << ":" << entry.line << ": the entry " << entry.heading << " has no example";
            }
        }

        std::set<std::string> headings;
        for (const Registered& method : registered) headings.insert(HeadingOf(method));
        for (const ReferenceEntry& entry : page.entries) {
            if (!entry.heading.empty() && !headings.contains(entry.heading)) {
                ADD_FAILURE() << path << ":" << entry.line << ": the level-3 heading " << entry.heading
                              << " names no method that " << library << " registers";
            }
        }

        std::set<std::string> registeredKeys;
        for (const Registered& method : registered) {
            const std::string key =
                method.className.empty() ? method.declaration : method.className + "." + method.declaration;
            registeredKeys.insert(key);
            const auto where = shown.find(key);
            if (where == shown.end()) {
                ADD_FAILURE() << path << ": registered but not in the reference, verbatim: "
                              << (method.className.empty() ? "" : method.className + " method ") << method.declaration;
            } else if (where->second != HeadingOf(method)) {
                ADD_FAILURE() << path << ": " << method.declaration << " stands under " << where->second
                              << ", not under " << HeadingOf(method);
            }
        }
        for (const auto& [key, heading] : shown) {
            if (!registeredKeys.contains(key)) {
                ADD_FAILURE() << path << ": under " << heading << ", a declaration " << library
                              << " does not register: " << key;
            }
        }
    }
}

TEST(Reference, EveryMethodAnExampleCallsIsRegisteredWithThatManyArguments) {
    std::vector<Registered> registered;
    for (const char* library : kLibraries) {
        const std::vector<Registered> more = RegistrationsOf(library);
        registered.insert(registered.end(), more.begin(), more.end());
    }
    int callsChecked = 0;
    for (const char* pageName : kPages) {
        const std::string path = PagePath(pageName);
        const std::optional<std::string> markdown = ReadFile(path);
        if (!markdown) continue;  // reported by EveryPageOfTheReferenceExists
        const ReferencePage page = qzrhost::ParseReferencePage(*markdown);
        for (const ReferenceBlock& block : AllBlocks(page)) {
            if (block.info != "example") continue;
            for (const ExampleCall& call : CallsIn(block.text)) {
                const std::string where = path + ":" + std::to_string(block.line) + ": " +
                                          (call.onInstance ? "p." : "") + call.name;
                if (!call.arguments) {
                    ADD_FAILURE() << where << ": write the call with its arguments in brackets, so it can be checked";
                    continue;
                }
                ++callsChecked;
                bool named = false, fits = false;
                for (const Registered& method : registered) {
                    if (method.parsed.name != call.name || method.className.empty() == call.onInstance) continue;
                    named = true;
                    int required = 0;
                    for (const testhost::Parameter& parameter : method.parsed.parameters) {
                        if (!parameter.defaultWord) ++required;
                    }
                    const int total = static_cast<int>(method.parsed.parameters.size());
                    if (*call.arguments >= required && *call.arguments <= total) fits = true;
                }
                if (!named) {
                    ADD_FAILURE() << where << ": no library registers this as a "
                                  << (call.onInstance ? "Picture method" : "global method");
                } else if (!fits) {
                    ADD_FAILURE() << where << ": called with " << *call.arguments
                                  << " arguments, which no declaration of it takes";
                }
            }
        }
    }
    EXPECT_GT(callsChecked, 0) << "no example calls a method";
}

}  // namespace
