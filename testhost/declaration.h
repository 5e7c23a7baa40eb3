// Method declarations in the host language, as the plug-ins register them, e.g.
//   "ReplaceNonPrintableCharactersQZR(s as string, replacevalue as integer=46) as string"
//   "GrayToPictureQZR(Data as memoryblock, Red() as integer) as picture"
// Type names and the keyword "as" are case-insensitive; spaces around names, commas, brackets and '='
// are optional.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testhost {

enum class ValueType { None, Integer, Color, Boolean, String, Picture, MemoryBlock, IntegerArray };

// The type's name as declarations write it ("integer", "integer()" for arrays, "none" for no result).
const char* ValueTypeName(ValueType type);

struct Parameter {
    std::string name;
    ValueType type = ValueType::Integer;
    // The word passed when the caller omits this parameter (integer, color and boolean defaults).
    std::optional<std::int32_t> defaultWord;
};

struct Declaration {
    std::string name;
    std::vector<Parameter> parameters;
    ValueType result = ValueType::None;
};

// The parsed declaration, or nothing with `error` saying what is wrong with `text`.
std::optional<Declaration> ParseDeclaration(std::string_view text, std::string* error);

}  // namespace testhost
