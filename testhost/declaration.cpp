/*
 * Turns the text of a method declaration into a Declaration in a single forward pass.
 * ParseDeclaration reads the name, the bracketed parameters and the result type through one
 * Reader, and ParseParameter continues on that same Reader, so each step starts where the last one
 * stopped. Default values go through ParseDefault, which reduces them to a 32-bit word. The first
 * error ends the parse: Fail stores the message and the half-filled Declaration is dropped.
 */
#include "testhost/declaration.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace testhost {
namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for a negative char, which a byte above 0x7F is
        // where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Has no entry for arrays, because their brackets follow the parameter's name and not the type;
// ParseParameter turns Integer into IntegerArray itself.
std::optional<ValueType> TypeNamed(std::string_view name) {
    struct Named {
        const char* name;
        ValueType type;
    };
    static constexpr Named kTypes[] = {
        {"integer", ValueType::Integer}, {"color", ValueType::Color},     {"boolean", ValueType::Boolean},
        {"string", ValueType::String},   {"picture", ValueType::Picture}, {"memoryblock", ValueType::MemoryBlock},
    };
    for (const Named& t : kTypes) {
        if (EqualIgnoringCase(name, t.name)) return t.type;
    }
    return std::nullopt;
}

// A cursor over the declaration text; every Read* skips the spaces before what it reads.
class Reader {
  public:
    // Keeps a view, not a copy. The words it returns point into the same text, so they stay valid
    // while reading goes on but not beyond the life of the caller's text.
    explicit Reader(std::string_view text) : text_(text) {}

    void SkipSpaces() {
        while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) ++position_;
    }
    bool AtEnd() {
        SkipSpaces();
        return position_ == text_.size();
    }
    // Consumes the character only on a match, so a caller can try one token after another. The
    // spaces before it are skipped either way.
    bool Accept(char c) {
        SkipSpaces();
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }
    // A run of letters, digits and underscores.
    std::string_view ReadWord() {
        // Returns an empty word, with the position on the offending character, when no word starts
        // here; callers take that as a missing name or keyword.
        SkipSpaces();
        const std::size_t start = position_;
        while (position_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_')) {
            ++position_;
        }
        return text_.substr(start, position_ - start);
    }
    // Everything up to the next ',' or ')' (a default value), without surrounding spaces.
    std::string_view ReadValue() {
        SkipSpaces();
        const std::size_t start = position_;
        while (position_ < text_.size() && text_[position_] != ',' && text_[position_] != ')') ++position_;
        // The position stays on the delimiter for the caller's Accept; only the returned view is
        // trimmed. For "= 46 )" it gives "46" and stops at the bracket.
        std::size_t end = position_;
        while (end > start && std::isspace(static_cast<unsigned char>(text_[end - 1]))) --end;
        return text_.substr(start, end - start);
    }
    std::size_t position() const { return position_; }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

// Reads decimal digits, or hexadecimal ones after &h or &c, with an optional sign before the
// prefix: "&hFF" gives 255 and "-&hFF" gives -255. A bare "&h" is too short to count as a prefix
// and then fails as a decimal number.
std::optional<std::int32_t> ParseIntegerLiteral(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'h' || text[1] == 'H' || text[1] == 'c' || text[1] == 'C')) {
        base = 16;
        text.remove_prefix(2);
    }
    // 64 bits hold values beyond the 32-bit range, so they can be refused below instead of
    // wrapping.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Comparing `end` refuses trailing characters, as in "12x", which from_chars would otherwise
    // accept as 12.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Done before the range check, so that -2147483648 passes although 2147483648 is refused.
    if (negative) value = -value;
    // Hexadecimal literals name bit patterns, so the whole unsigned range is allowed for them.
    const std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int64_t highest =
        base == 16 ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::int32_t>::max();
    if (value < lowest || value > highest) return std::nullopt;
    // Going through the unsigned type keeps the low 32 bits: "&hFFFFFFFF" is 4294967295 here and
    // becomes -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDefault(ValueType type, std::string_view text) {
    switch (type) {
        case ValueType::Integer:
        case ValueType::Color: return ParseIntegerLiteral(text);
        case ValueType::Boolean:
            if (EqualIgnoringCase(text, "true")) return 1;
            if (EqualIgnoringCase(text, "false")) return 0;
            return std::nullopt;
        // Strings, pictures, memory blocks and arrays have no default that fits a word, so
        // declaring one is an error.
        default: return std::nullopt;
    }
}

// Returns false so that ParseParameter can report and leave in one statement. A null `error` means
// the caller does not want the message.
bool Fail(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
}

// Expects the Reader just after '(' or ',' and leaves it before the next ',' or ')', which the
// caller consumes. On failure `parameter` may be partly filled.
bool ParseParameter(Reader& reader, Parameter& parameter, std::string* error) {
    parameter.name = std::string(reader.ReadWord());
    if (parameter.name.empty())
        return Fail(error, "a parameter name is missing at offset " + std::to_string(reader.position()));
    const bool isArray = reader.Accept('(');
    if (isArray && !reader.Accept(')')) return Fail(error, "parameter " + parameter.name + ": '(' without ')'");
    if (!EqualIgnoringCase(reader.ReadWord(), "as"))
        return Fail(error, "parameter " + parameter.name + ": 'as' expected");
    const std::string_view typeName = reader.ReadWord();
    const std::optional<ValueType> type = TypeNamed(typeName);
    if (!type) return Fail(error, "parameter " + parameter.name + ": unknown type '" + std::string(typeName) + "'");
    parameter.type = *type;
    if (isArray) {
        // The type was looked up without its brackets, so "Red() as integer" arrives as Integer
        // and is changed to IntegerArray below; another element type is refused.
        if (*type != ValueType::Integer)
            return Fail(error, "parameter " + parameter.name + ": only integer arrays are known");
        parameter.type = ValueType::IntegerArray;
    }
    if (reader.Accept('=')) {
        const std::string_view value = reader.ReadValue();
        // `defaultWord` stays empty for a parameter without '=', so once '=' is seen an empty one
        // can only mean a bad value.
        parameter.defaultWord = isArray ? std::nullopt : ParseDefault(parameter.type, value);
        if (!parameter.defaultWord) {
            return Fail(error, "parameter " + parameter.name + ": unusable default '" + std::string(value) + "'");
        }
    }
    return true;
}

}  // namespace

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::None: return "none";
        case ValueType::Integer: return "integer";
        case ValueType::Color: return "color";
        case ValueType::Boolean: return "boolean";
        case ValueType::String: return "string";
        case ValueType::Picture: return "picture";
        case ValueType::MemoryBlock: return "memoryblock";
        case ValueType::IntegerArray: return "integer()";
    }
    return "?";
}

std::optional<Declaration> ParseDeclaration(std::string_view text, std::string* error) {
    Reader reader(text);
    Declaration declaration;
    declaration.name = std::string(reader.ReadWord());
    if (declaration.name.empty()) {
        Fail(error, "the method name is missing");
        return std::nullopt;
    }
    // "F" and "F()" both skip the loop and give no parameters. After "F(" or a trailing comma,
    // ParseParameter must find a name, so "F(a as integer,)" fails.
    if (reader.Accept('(') && !reader.Accept(')')) {
        do {
            Parameter parameter;
            if (!ParseParameter(reader, parameter, error)) return std::nullopt;
            declaration.parameters.push_back(std::move(parameter));
        } while (reader.Accept(','));
        if (!reader.Accept(')')) {
            Fail(error, "',' or ')' expected at offset " + std::to_string(reader.position()));
            return std::nullopt;
        }
    }
    // With nothing left, `result` keeps its default of None: the method returns nothing.
    if (!reader.AtEnd()) {
        if (!EqualIgnoringCase(reader.ReadWord(), "as")) {
            Fail(error, "'as' or the end expected at offset " + std::to_string(reader.position()));
            return std::nullopt;
        }
        const std::string_view typeName = reader.ReadWord();
        const std::optional<ValueType> type = TypeNamed(typeName);
        // A memory block is accepted as a parameter but not as a result. An array result fails
        // too: "as integer()" leaves the brackets as unexpected text.
        if (!type || *type == ValueType::MemoryBlock) {
            Fail(error, "unknown result type '" + std::string(typeName) + "'");
            return std::nullopt;
        }
        declaration.result = *type;
        if (!reader.AtEnd()) {
            Fail(error, "unexpected text after the result type at offset " + std::to_string(reader.position()));
            return std::nullopt;
        }
    }
    return declaration;
}

}  // namespace testhost
