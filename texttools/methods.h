// The functions behind TextToolsPlugin's method table, each with the calling form the host uses for its
// declaration: every `as string` argument a HostString (null for nil), integers as int32, a boolean
// result as int32 0 or 1, a string result a new HostString or null.
#pragma once

#include <cstdint>

#include "host/abi.h"

namespace texttools::methods {

using hostabi::HostString;

std::int32_t StrCompBytes(HostString* a, HostString* b);
std::int32_t StrCompCharacters(HostString* a, HostString* b);
std::int32_t CountOccurances(HostString* s, HostString* find);
// The one function here without a result, so its declaration text ends at the closing parenthesis,
// with no "as" clause.
void ClearStringContent(HostString* s);
std::int32_t DetectUnicodeMarkers(HostString* s);
// Takes no string, only the int32 that its row declares as "kind as integer". The present
// definition answers null for every kind.
HostString* GetUnicodeMarkers(std::int32_t kind);
// Declared to the host "as boolean", while the same C++ type in StrCompBytes is "as integer". The
// signature alone does not tell the two apart; the row in the method table does.
std::int32_t StringIsHTMLready(HostString* s);
HostString* StringAND(HostString* a, HostString* b);
HostString* StringOR(HostString* a, HostString* b);
HostString* StringXOR(HostString* a, HostString* b);
HostString* UnicodeString(HostString* s);
HostString* NativeString(HostString* s);
HostString* EncodingToHTML(HostString* s);
HostString* DecodingFromHTML(HostString* s);
HostString* EncodingToURL(HostString* s);
// Shares the host name EncodingToURLQZR with the function above, but needs a C++ name of its own:
// the table takes each function's address by name alone, and an overloaded name would be ambiguous
// there.
HostString* EncodingToURLWithOptions(HostString* s, std::int32_t options);
HostString* DecodingFromURL(HostString* s);
HostString* DecodingFromURLWithOptions(HostString* s, std::int32_t options);
HostString* EncodingToQuotedPrintable(HostString* s);
// lineLength comes from the host's LineLen, a signed integer that the declaration does not limit,
// so zero and negative values can arrive.
HostString* EncodingToQuotedPrintableWithLineLength(HostString* s, std::int32_t lineLength);
HostString* DecodingFromQuotedPrintable(HostString* s);
// The order is one string, two integers, then four strings, as in the declaration text. Exchanging
// two neighbours of the same type, such as spacer and filler, still compiles, so it has to be
// checked against the row by eye.
HostString* Hexstring(HostString* input, std::int32_t hexLength, std::int32_t lineLength, HostString* lineStart,
                      HostString* lineEnd, HostString* spacer, HostString* filler);
HostString* EncodingToISO8859(HostString* s);
HostString* DecodingFromISO8859(HostString* s);
HostString* EncodingToCP1252(HostString* s);
HostString* DecodingFromCP1252(HostString* s);
HostString* EncodingToHex(HostString* s);
HostString* DecodingFromHex(HostString* s);
// The default of 46 stands only in the host declaration. C++ code that calls this function has to
// pass the value itself.
HostString* ReplaceNonPrintableCharacters(HostString* s, std::int32_t replaceValue);
std::int32_t IsASCIIString(HostString* s);
std::int32_t IsASCIIStringWithMode(HostString* s, std::int32_t mode);
HostString* RemoveHTMLTags(HostString* textWithTags);
// Registered under its own host name, RemoveHTMLTagsWithQZR, unlike the URL and quoted-printable
// pairs, whose two forms share one.
HostString* RemoveHTMLTagsWith(HostString* textWithTags, HostString* replacement);
HostString* ConcatBinaryStrings6(HostString* a, HostString* b, HostString* c, HostString* d, HostString* e,
                                 HostString* f);
HostString* ConcatBinaryStrings5(HostString* a, HostString* b, HostString* c, HostString* d, HostString* e);
HostString* ConcatBinaryStrings4(HostString* a, HostString* b, HostString* c, HostString* d);
HostString* ConcatBinaryStrings3(HostString* a, HostString* b, HostString* c);
HostString* ConcatBinaryStrings2(HostString* a, HostString* b);

}  // namespace texttools::methods
