// The method reference (docs/reference/) against what the built libraries register: every registered
// declaration stands verbatim in its library's page, in the entry of its method, and the pages show no
// declaration that the library does not register. The examples are checked too: every method an
// example calls is registered, as a global method or (called as p.NameQZR(...)) as a Picture method,
// with a declaration that takes that many arguments. The results the entries state are run: each
// entry's `check` block, by the built tool (`qzrhost check`, in this build's form: under Wine, the
// Windows tool with the DLLs). So are the tool's command lines in the README and docs/qzrhost.md, on the
// showcase's inputs. The environment names the tool (QZRHOST), the showcase's folder (QZR_DEMO_DIR) and
// a folder for what the runs write (QZR_REFERENCE_OUT).
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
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
#include "tests/support/tool_run.h"

namespace {

// Each name is used twice: it is passed to SimHost::LoadPlugin, and with ".md" added it is the
// name of the library's page. A library added here therefore needs a page of exactly that name,
// and the page must also stand in kPages for its examples and pictures to be checked.
constexpr const char* kLibraries[] = {"ComposerPlugin", "TextToolsPlugin", "PixelMemoryPlugin"};
// Every page of the reference; the examples of all of them are checked.
constexpr const char* kPages[] = {"ComposerPlugin.md", "TextToolsPlugin.md", "PixelMemoryPlugin.md",
                                  "README.md",         "installing.md",      "speed.md"};

// Returns nothing only when the file cannot be opened. An empty file gives an engaged optional
// holding "", so callers that test the result test for existence, not for content. Binary mode
// leaves line endings as they are; ParsePage deals with a carriage return itself.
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

// Text that is all white space gives "", which callers use as their test for a blank line. The
// casts are needed because std::isspace is undefined for negative char values, which the bytes of
// UTF-8 text can have.
std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

// Every fenced block of the page: those before the first entry, then each entry's.
std::vector<ReferenceBlock> AllBlocks(const ReferencePage& page) {
    std::vector<ReferenceBlock> blocks = page.beforeEntries;
    for (const ReferenceEntry& entry : page.entries)
        blocks.insert(blocks.end(), entry.blocks.begin(), entry.blocks.end());
    return blocks;
}

// --- The calls of an example ----------------------------------------------------------------------------

struct ExampleCall {
    std::string name;
    bool onInstance = false;       // written as p.NameQZR(...)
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
            // A doubled quote is a quote inside the literal, so both characters are skipped and
            // the literal goes on. Thus """" is one literal holding one quote, and it comes out as
            // "".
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
            // The quotes are kept so that a literal still counts as an argument: FQZR("a, b")
            // becomes FQZR(""), in which ArgumentCount finds no comma but something between the
            // brackets, and returns 1.
            code += '"';
        } else if (c == '\'' || (c == '/' && i + 1 < example.size() && example[i + 1] == '/')) {
            while (i < example.size() && example[i] != '\n') ++i;
            // The inner loop stops on the line feed and the outer ++i then steps over it, so it
            // has to be added here. Without it, the code of the next line would be joined to this
            // one.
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
    // depth counts only brackets opened inside the list, so the ')' met at depth 0 is the one that
    // closes it. `anything` tells an empty list from a list of one argument, as neither has a
    // comma.
    int depth = 0, commas = 0;
    bool anything = false;
    for (std::size_t i = open + 1; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(') ++depth;
        if (c == ')') {
            // In (a, Other(b, c), "", "") the comma between b and c is at depth 1 and is not
            // counted; the other three give 3 + 1 = 4. Brackets with only white space between them
            // give 0.
            if (depth == 0) return anything ? commas + 1 : 0;
            --depth;
        }
        if (c == ',' && depth == 0) ++commas;
        if (!std::isspace(static_cast<unsigned char>(c))) anything = true;
    }
    return std::nullopt;  // no closing bracket
}

// Walks over the code one whole name at a time and keeps the names that end in QZR, in the order
// they are written. Working on the output of CodeOnly keeps names in comments and string literals
// out of the result.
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
            // Only the character before the name decides: after a '.', the call counts as made on
            // an instance, whatever the variable is called.
            ExampleCall call{name, i > 0 && code[i - 1] == '.', std::nullopt};
            // Spaces and tabs may stand between the name and its bracket, but a line end may not:
            // a bracket on the next line is not taken as this call's list.
            std::size_t next = end;
            while (next < code.size() && (code[next] == ' ' || code[next] == '\t')) ++next;
            if (next < code.size() && code[next] == '(') call.arguments = ArgumentCount(code, next);
            calls.push_back(call);
        }
        // Goes on right behind the name, not behind its argument list, so that calls among the
        // arguments are found too: NestedQZR(InnerQZR(1, 2), (3 + 4)) gives NestedQZR and then
        // InnerQZR.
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

// Loads the library into a host of its own and gathers its global methods, then those of its class
// extensions. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value. A declaration that did not parse is reported and left out, so a page that shows it gets a
// second failure for showing something unregistered.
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
    // Overloads share a name and so a heading, which puts all their declarations in one entry.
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
        {"JoinQZR", false, 4},        {"PackQZR", true, 2},    {"NoArgsQZR", false, 0},
        {"NoBracketsQZR", false, {}}, {"NestedQZR", false, 2}, {"InnerQZR", false, 2},
    };
    EXPECT_EQ(calls, expected);
}

// --- The reference against the built libraries -----------------------------------------------------------

TEST(Reference, EveryPageOfTheReferenceExists) {
    // The picture and example tests skip a page they cannot read, so this test has to go through
    // all of kPages.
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
            // `at` is the position of the ']', so adding 2 skips "](" and the text ends before the
            // ')': "](pictures/a.png)" gives "pictures/a.png", a path relative to the reference
            // directory.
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
                    const std::string className = entry.heading.find('.') != std::string::npos
                                                      ? entry.heading.substr(0, entry.heading.find('.'))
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
                const std::string where =
                    path + ":" + std::to_string(block.line) + ": " + (call.onInstance ? "p." : "") + call.name;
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

// --- The stated results and the tool's command lines, run --------------------------------------------

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class ReferenceRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(Environment("QZRHOST").empty()) << "QZRHOST names the tool";
        std::filesystem::create_directories(std::filesystem::u8path(out_));
    }
    qzrtest::ToolRun Run(const std::vector<std::string>& arguments) {
        return qzrtest::RunProgram(tool_, arguments, out_ + "/run" + std::to_string(++runs_), out_);
    }
    const std::string tool_ = qzrtest::LocalPath(Environment("QZRHOST"));
    const std::string out_ = qzrtest::LocalPath(Environment("QZR_REFERENCE_OUT"));
    int runs_ = 0;
};

TEST(Reference, EveryEntryStatesItsResultsInACheckBlock) {
    for (const char* library : kLibraries) {
        const std::string path = PagePath(std::string(library) + ".md");
        const std::optional<ReferencePage> page = qzrhost::ReadReferencePage(path);
        ASSERT_TRUE(page) << "cannot read " << path;
        for (const ReferenceEntry& entry : page->entries) {
            bool checked = false;
            for (const ReferenceBlock& block : entry.blocks) checked = checked || block.info == "check";
            EXPECT_TRUE(entry.heading.empty() || checked)
                << path << ":" << entry.line << ": the entry " << entry.heading << " has no check block";
        }
    }
}

TEST_F(ReferenceRun, EveryStatedResultIsWhatTheLibraryGives) {
    for (const char* library : kLibraries) {
        const qzrtest::ToolRun run = Run({"check", PagePath(std::string(library) + ".md")});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(" check lines, 0 of them not as stated"), std::string::npos) << run.out << run.err;
    }
}

// The check itself: a wrong value, a line under another method's entry and a line that cannot be read
// each fail and are named by their line; the right value passes.
TEST_F(ReferenceRun, ACheckLineThatStatesWhatTheLibraryDoesNotGiveFails) {
    const std::string page = out_ + "/TextToolsPlugin.md";
    std::ofstream(std::filesystem::u8path(page), std::ios::binary)
        << "### EncodingToHexQZR\n```check\nEncodingToHex abc -> ascii:616263\nEncodingToHex abc -> ascii:616264\n"
           "EncodingToHex abc -> 616263\nDecodingFromHex 6162 -> hex:6162\nEncodingToHex 'abc -> x\n"
           "ClearStringContent raw:ab -> nothing arg1=hex:0000\n```\n";
    const qzrtest::ToolRun run = Run({"check", page});
    EXPECT_EQ(run.status, 1);
    for (const char* named : {"md:4:", "md:5:", "md:6:", "md:7:", "md:8:", "6 check lines, 5 of them not as stated"}) {
        EXPECT_NE(run.out.find(named), std::string::npos) << named << " in:\n" << run.out;
    }
    EXPECT_EQ(run.out.find("md:3:"), std::string::npos) << run.out;
}

// An indented line of a page that runs the tool as build/native/bin/qzrhost; for a line written
// "$ command", what it prints: the indented lines below it.
struct CommandLine {
    std::string page;
    int line = 0;
    std::string command;
    std::optional<std::string> prints;
};

// Whether `printed` is what a page shows: line for line, where "..." in a shown line stands for any
// text that a page leaves out.
bool PrintsAsShown(const std::string& printed, const std::string& shown) {
    std::istringstream printedLines(printed), shownLines(shown);
    std::string got, want;
    while (std::getline(shownLines, want)) {
        if (!std::getline(printedLines, got)) return false;
        std::size_t at = 0, from = 0;
        for (std::size_t dots = want.find("...");; dots = want.find("...", from)) {
            const std::string piece = want.substr(from, dots == std::string::npos ? std::string::npos : dots - from);
            const std::size_t found =
                from == 0 ? (got.starts_with(piece) ? 0 : std::string::npos) : got.find(piece, at);
            if (found == std::string::npos) return false;
            at = found + piece.size();
            if (dots == std::string::npos) {
                if (at != got.size()) return false;
                break;
            }
            from = dots + 3;
        }
    }
    return !std::getline(printedLines, got);
}

TEST(ReferenceParsing, APrintedTextIsAsShownWhereDotsStandForWhatThePageLeavesOut) {
    EXPECT_TRUE(PrintsAsShown("a(1, 2, 3) x\nb\n", "a(..., 3) x\nb\n"));
    EXPECT_TRUE(PrintsAsShown("a\n", "a\n"));
    EXPECT_FALSE(PrintsAsShown("a(1, 2, 3) y\n", "a(..., 3) x\n"));
    EXPECT_FALSE(PrintsAsShown("a\nb\n", "a\n"));
    EXPECT_FALSE(PrintsAsShown("xa(1)\n", "a(...)\n"));
}

TEST_F(ReferenceRun, TheToolsCommandLinesInTheReadmeAndInItsPageRunAsWritten) {
    constexpr std::string_view kReferenceFolder = "/docs/reference";
    const std::string reference = QZR_REFERENCE_DIR;
    ASSERT_TRUE(reference.ends_with(kReferenceFolder)) << reference;
    const std::string root = reference.substr(0, reference.size() - kReferenceFolder.size());
    const std::string demo = qzrtest::LocalPath(Environment("QZR_DEMO_DIR"));
    ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(demo + "/inputs")))
        << "no showcase in " << demo << " (the test qzrhost_demo makes it)";
    int ran = 0;
    for (const char* name : {"README.md", "docs/qzrhost.md"}) {
        const std::optional<std::string> markdown = ReadFile(root + "/" + name);
        ASSERT_TRUE(markdown) << "cannot read " << root << "/" << name;
        std::vector<CommandLine> commands;
        {
            std::istringstream lines(*markdown);
            std::string line;
            int number = 0;
            std::optional<std::size_t> printing;
            while (std::getline(lines, line)) {
                ++number;
                const bool indented = line.starts_with("    ");
                std::string text = indented ? line.substr(4) : "";
                const bool shown = text.starts_with("$ ");
                if (shown) text = text.substr(2);
                if (indented && text.starts_with("scripts/")) {
                    // The scripts the README runs are not run here (they build and test the trees this
                    // test is part of); each must be there to be run.
                    const std::string script = text.substr(0, text.find(' '));
                    EXPECT_TRUE(ReadFile(root + "/" + script)) << name << ":" << number << ": no " << script;
                }
                if (indented && text.starts_with("build/native/bin/qzrhost ")) {
                    commands.push_back({name, number, text, shown ? std::optional<std::string>("") : std::nullopt});
                    printing = shown ? std::optional<std::size_t>(commands.size() - 1) : std::nullopt;
                } else if (printing && indented) {
                    *commands[*printing].prints += text + "\n";
                } else {
                    printing.reset();
                }
            }
        }
        for (const CommandLine& command : commands) {
            SCOPED_TRACE(command.page + ":" + std::to_string(command.line) + ": " + command.command);
            const std::optional<std::vector<qzrhost::Word>> words = qzrhost::SplitWords(command.command);
            ASSERT_TRUE(words && !words->empty());
            // The repository's build/ is this test's: the showcase it made, and a folder for what the
            // command writes.
            std::vector<std::string> arguments;
            for (std::size_t i = 1; i < words->size(); ++i) {
                std::string word = (*words)[i].text;
                for (const auto& [written, here] :
                     {std::pair<std::string, std::string>{"build/demo/native/", demo + "/"},
                      {"build/", out_ + "/build/"}}) {
                    // A path is the whole word or follows its prefix (png:, file:).
                    for (std::size_t at = word.find(written); at != std::string::npos;) {
                        const bool starts = at == 0 || word[at - 1] == ':';
                        if (starts) word.replace(at, written.size(), here);
                        at = word.find(written, at + (starts ? here.size() : 1));
                    }
                }
                arguments.push_back(word);
            }
            const qzrtest::ToolRun run = Run(arguments);
            ++ran;
            if (command.prints) {
                EXPECT_TRUE(PrintsAsShown(run.out + run.err, *command.prints)) << run.out << run.err;
            } else {
                EXPECT_EQ(run.status, 0) << run.out << run.err;
            }
        }
    }
    EXPECT_GT(ran, 0) << "no command line runs the tool";
}

}  // namespace
