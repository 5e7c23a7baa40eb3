// TextToolsPlugin's one method table, in registration order, and its entry.
#include "host/abi.h"
#include "host/registration.h"
#include "host/services.h"
#include "texttools/methods.h"

namespace texttools {
namespace {

using hostabi::MethodDefinition;
namespace m = methods;

// Every record of this library carries flags 4.
constexpr std::uint32_t kTextMethodFlags = 4;

// A function's address as the record holds it. A macro, not a function: an address constant keeps the
// table statically initialised, with no constructor run at load.
#define Entry(function) reinterpret_cast<void*>(&function)

// The host receives the records' addresses: they stay in place while the library is loaded. The
// declarations are the interface that host programs call, byte for byte.
MethodDefinition gTextMethods[] = {
    {Entry(m::StrCompBytes), nullptr, "StrCompBytesQZR(a as string, b as string) as integer", kTextMethodFlags},
    {Entry(m::StrCompCharacters), nullptr, "StrCompCharactersQZR(a as string, b as string) as integer",
     kTextMethodFlags},
    {Entry(m::CountOccurances), nullptr, "CountOccurancesQZR(s as string, find as string) as integer",
     kTextMethodFlags},
    {Entry(m::ClearStringContent), nullptr, "ClearStringContentQZR(s as string)", kTextMethodFlags},
    {Entry(m::DetectUnicodeMarkers), nullptr, "DetectUnicodeMarkersQZR(s as string) as integer", kTextMethodFlags},
    {Entry(m::GetUnicodeMarkers), nullptr, "GetUnicodeMarkersQZR(kind as integer) as string", kTextMethodFlags},
    {Entry(m::StringIsHTMLready), nullptr, "StringIsHTMLreadyQZR(s as string) as boolean", kTextMethodFlags},
    {Entry(m::StringAND), nullptr, "StringANDQZR(a as string,b as string) as string", kTextMethodFlags},
    {Entry(m::StringOR), nullptr, "StringORQZR(a as string,b as string) as string", kTextMethodFlags},
    {Entry(m::StringXOR), nullptr, "StringXORQZR(a as string,b as string) as string", kTextMethodFlags},
    {Entry(m::UnicodeString), nullptr, "UnicodeStringQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::NativeString), nullptr, "NativeStringQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::EncodingToHTML), nullptr, "EncodingToHTMLQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::DecodingFromHTML), nullptr, "DecodingFromHTMLQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::EncodingToURL), nullptr, "EncodingToURLQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::EncodingToURLWithOptions), nullptr, "EncodingToURLQZR(s as string, options as integer) as string",
     kTextMethodFlags},
    {Entry(m::DecodingFromURL), nullptr, "DecodingFromURLQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::DecodingFromURLWithOptions), nullptr, "DecodingFromURLQZR(s as string, options as integer) as string",
     kTextMethodFlags},
    {Entry(m::EncodingToQuotedPrintable), nullptr, "EncodingToQuotedPrintableQZR(s as string) as string",
     kTextMethodFlags},
    {Entry(m::EncodingToQuotedPrintableWithLineLength), nullptr,
     "EncodingToQuotedPrintableQZR(s as string, LineLen as integer) as string", kTextMethodFlags},
    {Entry(m::DecodingFromQuotedPrintable), nullptr, "DecodingFromQuotedPrintableQZR(s as string) as string",
     kTextMethodFlags},
    {Entry(m::Hexstring), nullptr,
     "HexstringQZR(input as string, hexlen as integer, linelen as integer, linestart as string, lineend as string, "
     "spacer as string,filler as string) as string",
     kTextMethodFlags},
    {Entry(m::EncodingToISO8859), nullptr, "EncodingToISO8859QZR(s as string) as string", kTextMethodFlags},
    {Entry(m::DecodingFromISO8859), nullptr, "DecodingFromISO8859QZR(s as string) as string", kTextMethodFlags},
    {Entry(m::EncodingToCP1252), nullptr, "EncodingToCP1252QZR(s as string) as string", kTextMethodFlags},
    {Entry(m::DecodingFromCP1252), nullptr, "DecodingFromCP1252QZR(s as string) as string", kTextMethodFlags},
    {Entry(m::EncodingToHex), nullptr, "EncodingToHexQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::DecodingFromHex), nullptr, "DecodingFromHexQZR(s as string) as string", kTextMethodFlags},
    {Entry(m::ReplaceNonPrintableCharacters), nullptr,
     "ReplaceNonPrintableCharactersQZR(s as string, replacevalue as integer=46) as string", kTextMethodFlags},
    {Entry(m::IsASCIIString), nullptr, "IsASCIIStringQZR(s as string) as boolean", kTextMethodFlags},
    {Entry(m::IsASCIIStringWithMode), nullptr, "IsASCIIStringQZR(s as string, mode as integer) as boolean",
     kTextMethodFlags},
    {Entry(m::RemoveHTMLTags), nullptr, "RemoveHTMLTagsQZR(AsciiTextWithTags as string) as string", kTextMethodFlags},
    {Entry(m::RemoveHTMLTagsWith), nullptr,
     "RemoveHTMLTagsWithQZR(AsciiTextWithTags as string, Replacement as string) as string", kTextMethodFlags},
    {Entry(m::ConcatBinaryStrings6), nullptr,
     "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string, e as string, f as string) as "
     "string",
     kTextMethodFlags},
    {Entry(m::ConcatBinaryStrings5), nullptr,
     "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string, e as string) as string",
     kTextMethodFlags},
    {Entry(m::ConcatBinaryStrings4), nullptr,
     "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string) as string", kTextMethodFlags},
    {Entry(m::ConcatBinaryStrings3), nullptr, "ConcatBinaryStringsQZR(a as string, b as string, c as string) as string",
     kTextMethodFlags},
    {Entry(m::ConcatBinaryStrings2), nullptr, "ConcatBinaryStringsQZR(a as string, b as string) as string",
     kTextMethodFlags},
};
#undef Entry

}  // namespace
}  // namespace texttools

// Hands the host the whole method table, one record at a time from the first row to the last, so
// the order of the rows is the order of registration. It sits outside namespace texttools because
// it defines a function of namespace host, and it reaches the table in the unnamed namespace only
// because both are in the same source file. The row casts each function to void*, so the compiler
// can't check it against its declaration text: RemoveHTMLTagsWith, declared with two strings and a
// string result, must take two HostString* and return one, and a boolean result is an
// std::int32_t, as in StringIsHTMLready.
void host::PluginEntry() {
    // The loop variable has to be a reference: &definition is then the address of the array
    // element itself, which outlives this call, whereas a copy would give the host the address of
    // a local that is gone after each pass. The loop takes its bounds from the array, so a new row
    // is registered with no count to update here. Names that occur in several rows are passed as
    // separate records that differ in function and parameter list: ConcatBinaryStringsQZR goes out
    // five times, from six operands down to two, and EncodingToURLQZR twice, without and then with
    // options.
    for (hostabi::MethodDefinition& definition : texttools::gTextMethods) host::PluginRegisterMethod(&definition);
}
