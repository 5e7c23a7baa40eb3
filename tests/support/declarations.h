// The declarations that host programs call the deliverables' methods by, byte for byte, and each
// library's registration order: the one copy that the tests, the benchmarks and the fuzz targets name
// them by. A library's registration test compares what it registers with its lists here.
#pragma once

#include <array>

namespace declarations {

// TextToolsPlugin: global methods only.
namespace texttools {
// The parameter names matter beyond this text: tests/support/method_cases.cpp picks arguments by
// them. With mixed texts, a parameter named b gets a shifted text that differs from the one given
// to a.
inline constexpr char kCompareBytes[] = "StrCompBytesQZR(a as string, b as string) as integer";
inline constexpr char kCompareCharacters[] = "StrCompCharactersQZR(a as string, b as string) as integer";
// The spelling of the name is part of the key. Changing a letter here would make the constant
// differ from the registered text, and calls made by it would no longer name the method.
inline constexpr char kCountOccurrences[] = "CountOccurancesQZR(s as string, find as string) as integer";
// No result type follows the parameter list, so an effect can show only in the argument. Outcome
// in method_cases.cpp describes the arguments after the result for that reason.
inline constexpr char kClear[] = "ClearStringContentQZR(s as string)";
inline constexpr char kDetectMarkers[] = "DetectUnicodeMarkersQZR(s as string) as integer";
// The only text method here that takes no string; its whole input is the integer, for which the
// method cases pass 1.
inline constexpr char kGetMarkers[] = "GetUnicodeMarkersQZR(kind as integer) as string";
inline constexpr char kIsHtmlReady[] = "StringIsHTMLreadyQZR(s as string) as boolean";
// This declaration and the next two have no space after the comma between the parameters, unlike
// the comparisons above. Spacing is part of the text, so tidying it would break the match.
inline constexpr char kAnd[] = "StringANDQZR(a as string,b as string) as string";
inline constexpr char kOr[] = "StringORQZR(a as string,b as string) as string";
inline constexpr char kXor[] = "StringXORQZR(a as string,b as string) as string";
inline constexpr char kUnicode[] = "UnicodeStringQZR(s as string) as string";
inline constexpr char kNative[] = "NativeStringQZR(s as string) as string";
inline constexpr char kToHtml[] = "EncodingToHTMLQZR(s as string) as string";
inline constexpr char kFromHtml[] = "DecodingFromHTMLQZR(s as string) as string";
inline constexpr char kToUrl[] = "EncodingToURLQZR(s as string) as string";
// Shares its method name with the declaration before it and differs only in the extra options
// parameter. The name alone therefore does not identify a method; the full declaration does.
inline constexpr char kToUrlWith[] = "EncodingToURLQZR(s as string, options as integer) as string";
inline constexpr char kFromUrl[] = "DecodingFromURLQZR(s as string) as string";
inline constexpr char kFromUrlWith[] = "DecodingFromURLQZR(s as string, options as integer) as string";
inline constexpr char kToQp[] = "EncodingToQuotedPrintableQZR(s as string) as string";
// The method cases pass 72 for LineLen. The form without this parameter is a separate registered
// method, not a default value of this one.
inline constexpr char kToQpWith[] = "EncodingToQuotedPrintableQZR(s as string, LineLen as integer) as string";
inline constexpr char kFromQp[] = "DecodingFromQuotedPrintableQZR(s as string) as string";
// The adjacent literals join into one string, so the space that ends the first piece is the one
// before spacer. Five of the seven parameters are strings and two are integers, and there is no
// space before filler.
inline constexpr char kHexstring[] =
    "HexstringQZR(input as string, hexlen as integer, linelen as integer, linestart as string, lineend as string, "
    "spacer as string,filler as string) as string";
inline constexpr char kToIso[] = "EncodingToISO8859QZR(s as string) as string";
inline constexpr char kFromIso[] = "DecodingFromISO8859QZR(s as string) as string";
inline constexpr char kToCp1252[] = "EncodingToCP1252QZR(s as string) as string";
inline constexpr char kFromCp1252[] = "DecodingFromCP1252QZR(s as string) as string";
inline constexpr char kToHex[] = "EncodingToHexQZR(s as string) as string";
// Its input has to be hex digits, so the method cases convert their text to digits first instead
// of passing it as it is.
inline constexpr char kFromHex[] = "DecodingFromHexQZR(s as string) as string";
// The default value is written inside the declaration and belongs to the compared text. The method
// cases pass 63, so they exercise a value other than the default 46.
inline constexpr char kReplaceNonPrintable[] =
    "ReplaceNonPrintableCharactersQZR(s as string, replacevalue as integer=46) as string";
inline constexpr char kIsAscii[] = "IsASCIIStringQZR(s as string) as boolean";
// An overload of the method above, again told apart only by its parameter list, so each form has
// its own place in kMethods.
inline constexpr char kIsAsciiMode[] = "IsASCIIStringQZR(s as string, mode as integer) as boolean";
inline constexpr char kRemoveTags[] = "RemoveHTMLTagsQZR(AsciiTextWithTags as string) as string";
// Unlike the other extended forms, this one has a method name of its own, with With before the
// suffix, rather than being an overload of the plain form.
inline constexpr char kRemoveTagsWith[] =
    "RemoveHTMLTagsWithQZR(AsciiTextWithTags as string, Replacement as string) as string";
// The five joining methods share one name and differ in the number of operands. They are
// registered from six operands down to two, and kMethods has to keep that falling order.
inline constexpr char kConcat6[] =
    "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string, e as string, f as string) as string";
inline constexpr char kConcat5[] =
    "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string, e as string) as string";
inline constexpr char kConcat4[] =
    "ConcatBinaryStringsQZR(a as string, b as string, c as string, d as string) as string";
inline constexpr char kConcat3[] = "ConcatBinaryStringsQZR(a as string, b as string, c as string) as string";
inline constexpr char kConcat2[] = "ConcatBinaryStringsQZR(a as string, b as string) as string";

// Every method, in registration order.
inline constexpr std::array kMethods = {
    kCompareBytes,
    kCompareCharacters,
    kCountOccurrences,
    kClear,
    kDetectMarkers,
    kGetMarkers,
    kIsHtmlReady,
    kAnd,
    kOr,
    kXor,
    kUnicode,
    kNative,
    kToHtml,
    kFromHtml,
    kToUrl,
    kToUrlWith,
    kFromUrl,
    kFromUrlWith,
    kToQp,
    kToQpWith,
    kFromQp,
    kHexstring,
    kToIso,
    kFromIso,
    kToCp1252,
    kFromCp1252,
    kToHex,
    kFromHex,
    kReplaceNonPrintable,
    kIsAscii,
    kIsAsciiMode,
    kRemoveTags,
    kRemoveTagsWith,
    kConcat6,
    kConcat5,
    kConcat4,
    kConcat3,
    kConcat2,
};
}  // namespace texttools

// ComposerPlugin: global methods, then the same compositions as methods of Picture with the receiver as
// the destination.
namespace composer {
// The number in these constants is the number of parameters: DestImage, Image and Mask, six
// coordinates and sizes, UseColours and the two colours make 12.
inline constexpr char kCombine12[] =
    "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, "
    "SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour "
    "As Integer, MaskColour As Integer) as boolean";
// One parameter fewer than the form above: MaskColour is left out, while ForeColour remains an
// integer.
inline constexpr char kCombine11[] =
    "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, "
    "SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour "
    "As Integer) as boolean";
// Both colours are left out. With no colour parameter there is nothing to vary by type, so this
// form has no counterpart that takes the color type.
inline constexpr char kCombine10[] =
    "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, "
    "SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean) as boolean";
// Has the same parameter names and count as kCombine12; only the type of the last two differs. A
// caller has to choose the declaration whose types match the arguments it passes.
inline constexpr char kCombine12Color[] =
    "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, "
    "SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour "
    "As color, MaskColour As color) as boolean";
inline constexpr char kCombine11Color[] =
    "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, "
    "SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour "
    "As color) as boolean";
// Takes no mask, no UseColours and no colours, which leaves eight parameters. The source picture
// is named Source here, not Image.
inline constexpr char kCopy[] =
    "PictureCopyPixelFastQZR(DestImage As Picture, Source As Picture, DestX As Integer, DestY As Integer, SourceX As "
    "Integer, SourceY As Integer, Width As Integer, Height As Integer) as boolean";
// The receiver takes the place of DestImage, so each method has one parameter fewer than its
// global counterpart: 12 becomes 11, 11 becomes 10 and 10 becomes 9.
inline constexpr char kMethodCombine11[] =
    "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, SourceY "
    "As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As Integer, MaskColour As "
    "Integer) as boolean";
inline constexpr char kMethodCombine10[] =
    "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, SourceY "
    "As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As Integer) as boolean";
inline constexpr char kMethodCombine9[] =
    "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, SourceY "
    "As Integer, Width As Integer, Height As Integer, UseColours As Boolean) as boolean";
// Differs from kMethodCombine11 only in the type of the two colours, just as the global pair does.
inline constexpr char kMethodCombine11Color[] =
    "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, SourceY "
    "As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As color, MaskColour As "
    "color) as boolean";
inline constexpr char kMethodCombine10Color[] =
    "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, SourceY "
    "As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As color) as boolean";
// Seven parameters, the global copy's eight without DestImage. The method name also drops the
// Picture prefix.
inline constexpr char kMethodCopy[] =
    "CopyPixelFastQZR(Source As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, SourceY As Integer, "
    "Width As Integer, Height As Integer) as boolean";

// In registration order: the global methods, then the class extension's.
inline constexpr std::array kGlobalMethods = {
    kCombine12, kCombine11, kCombine10, kCombine12Color, kCombine11Color, kCopy,
};
// Kept apart from the global list because the host records a class extension's methods under the
// class. The literals differ in length, but each decays to const char*, which gives the array one
// element type.
inline constexpr std::array kPictureMethods = {
    kMethodCombine11, kMethodCombine10, kMethodCombine9, kMethodCombine11Color, kMethodCombine10Color, kMethodCopy,
};
}  // namespace composer

// PixelMemoryPlugin: Picture methods that copy a picture into a block, global ones that make a picture
// from a block.
namespace pixelmemory {
// The method cases recognise this family by the leading Memoryblock of the method name and then
// pass the full 75 by 5 picture size for width and height.
inline constexpr char kARGBToPicture[] =
    "MemoryblockARGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
// Has the same parameter list as the other five plain colour layouts; only the method name tells
// them apart.
inline constexpr char kABGRToPicture[] =
    "MemoryblockABGRtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kBGRAToPicture[] =
    "MemoryblockBGRAtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kRGBAToPicture[] =
    "MemoryblockRGBAtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kBGRToPicture[] =
    "MemoryblockBGRtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
inline constexpr char kRGBToPicture[] =
    "MemoryblockRGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) as "
    "picture";
// An overload of the plain ARGB form with LittleEndian added as the last parameter.
inline constexpr char kARGBEndianToPicture[] =
    "MemoryblockARGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "LittleEndian as boolean) as picture";
// The first of three overloads of one method name, which spells Gray where the constants say Grey.
// PixelByteSize is common to all three.
inline constexpr char kGreyToPicture[] =
    "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "PixelByteSize as integer) as picture";
// The order is red, blue, green. Arguments go by position, so a caller passing red, green, blue
// would swap the last two.
inline constexpr char kScaledGreyToPicture[] =
    "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "PixelByteSize as integer, Red as integer, Blue as integer, Green as integer) as picture";
// The parentheses after the names declare integer arrays, which is all that separates this from
// the form above. The method cases pass arrays of 256 entries.
inline constexpr char kTableGreyToPicture[] =
    "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
    "PixelByteSize as integer, Red() as integer, Blue() as integer, Green() as integer) as picture";
// The receiver is the picture being read, so no picture appears among the parameters. In
// ComposerPlugin it is the other way round: there the receiver is the destination.
inline constexpr char kCopyRGB[] = "CopyRGBtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyBGR[] = "CopyBGRtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
// The four layouts with an A in their name take an AlphaValue, for which the method cases pass
// 200.
inline constexpr char kCopyARGB[] =
    "CopyARGBtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
inline constexpr char kCopyABGR[] =
    "CopyABGRtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
inline constexpr char kCopyRGBA[] =
    "CopyRGBAtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
inline constexpr char kCopyBGRA[] =
    "CopyBGRAtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean";
// The layouts with an X in place of the A have no AlphaValue parameter, so a caller cannot supply
// a value for that position.
inline constexpr char kCopyXRGB[] =
    "CopyXRGBtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyXBGR[] =
    "CopyXBGRtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyRGBX[] =
    "CopyRGBXtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
inline constexpr char kCopyBGRX[] =
    "CopyBGRXtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean";
// Overloads the plain ARGB copy. LittleEndian stands before AlphaValue here, so the extra argument
// is inserted in the middle, not appended.
inline constexpr char kCopyARGBEndian[] =
    "CopyARGBtoMemoryblockQZR(destination as memoryblock, offset as integer, LittleEndian as boolean, AlphaValue as "
    "integer) as boolean";
// The single-channel copies take PixelByteSize, as the grey block-to-picture methods do; the
// method cases pass 2.
inline constexpr char kCopyR[] =
    "CopyRtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean";
inline constexpr char kCopyG[] =
    "CopyGtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean";
inline constexpr char kCopyB[] =
    "CopyBtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean";

// In registration order: the class extension first, then the global methods.
inline constexpr std::array kGlobalMethods = {
    kARGBToPicture, kABGRToPicture,       kBGRAToPicture, kRGBAToPicture,       kBGRToPicture,
    kRGBToPicture,  kARGBEndianToPicture, kGreyToPicture, kScaledGreyToPicture, kTableGreyToPicture,
};
// RegisteredCases visits global methods before class extensions whatever the library's own order,
// so its cases do not follow the registration order of this library.
inline constexpr std::array kPictureMethods = {
    kCopyRGB,  kCopyBGR,  kCopyARGB, kCopyABGR,       kCopyRGBA, kCopyBGRA, kCopyXRGB,
    kCopyXBGR, kCopyRGBX, kCopyBGRX, kCopyARGBEndian, kCopyR,    kCopyG,    kCopyB,
};
}  // namespace pixelmemory

}  // namespace declarations
