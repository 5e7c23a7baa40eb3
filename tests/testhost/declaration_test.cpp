// Reading method declarations as the host does: every form the plug-ins use, and texts it must refuse.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testhost/declaration.h"

namespace {

using testhost::ValueType;

// What parsing one text must yield; a declaration without a result type expects ValueType::None.
struct Expected {
    const char* name;
    std::vector<ValueType> parameters;
    std::vector<std::optional<std::int32_t>> defaults;  // one per parameter, or empty for none at all
    ValueType result;
};

struct DeclarationCase {
    const char* text;
    Expected expected;
};

// Compares name, result type, parameter types and defaults for each text. Between them the cases
// vary the letter case of keywords and types, the spaces around commas, parentheses and equals
// signs, and leave out the parentheses altogether.
TEST(Declaration, ParsesEveryFormInUse) {
    // Defaults are compared as 32-bit words whatever the parameter's type: -7 stays -7, &hFF8000
    // becomes 0xFF8000 and True becomes 1.
    const DeclarationCase cases[] = {
        {"StrCompBytesQZR(a as string, b as string) as integer",
         {"StrCompBytesQZR", {ValueType::String, ValueType::String}, {}, ValueType::Integer}},
        {"StringANDQZR(a as string,b as string) as string",
         {"StringANDQZR", {ValueType::String, ValueType::String}, {}, ValueType::String}},
        {"ClearStringContentQZR(s as string)", {"ClearStringContentQZR", {ValueType::String}, {}, ValueType::None}},
        {"ReplaceNonPrintableCharactersQZR(s as string, replacevalue as integer=46) as string",
         {"ReplaceNonPrintableCharactersQZR",
          {ValueType::String, ValueType::Integer},
          {std::nullopt, 46},
          ValueType::String}},
        {"CopyPixelFastQZR(Source As Picture, DestX As Integer) as boolean",
         {"CopyPixelFastQZR", {ValueType::Picture, ValueType::Integer}, {}, ValueType::Boolean}},
        {"DrawPicture( p as Picture, x as Integer, y as Integer )",
         {"DrawPicture", {ValueType::Picture, ValueType::Integer, ValueType::Integer}, {}, ValueType::None}},
        {"GrayQZR(Data as memoryblock, Red() as integer, Fore as color, Flag as Boolean) as picture",
         {"GrayQZR",
          {ValueType::MemoryBlock, ValueType::IntegerArray, ValueType::Color, ValueType::Boolean},
          {},
          ValueType::Picture}},
        {"NoArgumentsQZR() as COLOR", {"NoArgumentsQZR", {}, {}, ValueType::Color}},
        {"BareQZR", {"BareQZR", {}, {}, ValueType::None}},
        {"DefaultsQZR(a as integer = -7, b as color=&hFF8000, c as boolean=True)",
         {"DefaultsQZR",
          {ValueType::Integer, ValueType::Color, ValueType::Boolean},
          {-7, 0xFF8000, 1},
          ValueType::None}},
    };
    for (const DeclarationCase& c : cases) {
        std::string error;
        const std::optional<testhost::Declaration> parsed = testhost::ParseDeclaration(c.text, &error);
        // An assertion, because the lines below dereference the result; a text that fails to parse
        // therefore ends the test before the remaining cases.
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << error;
        EXPECT_EQ(parsed->name, c.expected.name) << c.text;
        EXPECT_EQ(parsed->result, c.expected.result) << c.text;
        // The counts must agree before the loop indexes the expected types by the parsed position.
        ASSERT_EQ(parsed->parameters.size(), c.expected.parameters.size()) << c.text;
        for (std::size_t i = 0; i < parsed->parameters.size(); ++i) {
            EXPECT_EQ(parsed->parameters[i].type, c.expected.parameters[i]) << c.text << " #" << i;
            // An empty list expects no default on any parameter, so one the parser makes up fails
            // too. A list that is not empty needs an entry for every parameter, with nullopt for
            // those without a default, as in {nullopt, 46}.
            const std::optional<std::int32_t> expectedDefault =
                c.expected.defaults.empty() ? std::nullopt : c.expected.defaults[i];
            EXPECT_EQ(parsed->parameters[i].defaultWord, expectedDefault) << c.text << " #" << i;
        }
    }
}

// Each text must give no declaration and also leave a message in `error`. The checks do not stop
// the test, so one run shows every text wrongly accepted.
TEST(Declaration, RefusesWhatTheHostCannotCall) {
    // Most are one step away from a form accepted above: a missing name, "as" or closing
    // parenthesis, a trailing comma, an array of strings. 4294967296 is 2^32, one more than 32
    // bits can hold. A memoryblock is accepted as a parameter but refused as a result.
    const char* refused[] = {
        "",
        "(a as string)",
        "NameQZR(a string)",
        "NameQZR(a as text)",
        "NameQZR(a as string",
        "NameQZR(a as string,) as integer",
        "NameQZR(Red() as string)",
        "NameQZR(s as string = \"x\")",
        "NameQZR(n as integer = 4294967296)",
        "NameQZR(b as boolean = maybe)",
        "NameQZR() as memoryblock",
        "NameQZR() as integer extra",
        "NameQZR() integer",
    };
    for (const char* text : refused) {
        // Declared anew for each text, so a message left by an earlier refusal cannot satisfy the
        // check for this one.
        std::string error;
        EXPECT_FALSE(testhost::ParseDeclaration(text, &error).has_value()) << "accepted: " << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
