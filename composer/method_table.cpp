// ComposerPlugin's method tables and its entry: six global methods registered one by one, then the
// class extension that adds six methods to Picture. A Picture method shares its function with the
// global method of the same shape, which takes the receiver as DestImage; declarations that differ
// only in Integer versus color share one function too.
#include "composer/methods.h"
#include "host/abi.h"
#include "host/registration.h"
#include "host/services.h"

namespace composer {
namespace {

using hostabi::MethodDefinition;
namespace m = methods;

// A function's address as the record holds it. A macro, not a function: an address constant keeps the
// tables statically initialised, with no constructor run at load.
#define Entry(function) reinterpret_cast<void*>(&function)

// The host receives the records' addresses: they stay in place while the library is loaded. The
// declarations are the interface that host programs call, byte for byte. Flags are 0.
MethodDefinition gGlobalMethods[] = {
    {Entry(m::CombinePictures), nullptr,
     "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As "
     "Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As "
     "Boolean, ForeColour As Integer, MaskColour As Integer) as boolean",
     0},
    {Entry(m::CombineWithoutMaskColour), nullptr,
     "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As "
     "Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As "
     "Boolean, ForeColour As Integer) as boolean",
     0},
    {Entry(m::CombineWithoutColours), nullptr,
     "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As "
     "Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As "
     "Boolean) as boolean",
     0},
    {Entry(m::CombinePictures), nullptr,
     "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As "
     "Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As "
     "Boolean, ForeColour As color, MaskColour As color) as boolean",
     0},
    {Entry(m::CombineWithoutMaskColour), nullptr,
     "PictureCombineQZR(DestImage As Picture, Image As Picture, Mask As Picture, DestX As Integer, DestY As "
     "Integer, SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer, UseColours As "
     "Boolean, ForeColour As color) as boolean",
     0},
    {Entry(m::CopyPixelFast), nullptr,
     "PictureCopyPixelFastQZR(DestImage As Picture, Source As Picture, DestX As Integer, DestY As Integer, "
     "SourceX As Integer, SourceY As Integer, Width As Integer, Height As Integer) as boolean",
     0},
};

MethodDefinition gPictureMethods[] = {
    {Entry(m::CombinePictures), nullptr,
     "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, "
     "SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As Integer, "
     "MaskColour As Integer) as boolean",
     0},
    {Entry(m::CombineWithoutMaskColour), nullptr,
     "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, "
     "SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As Integer) as "
     "boolean",
     0},
    {Entry(m::CombineWithoutColours), nullptr,
     "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, "
     "SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean) as boolean",
     0},
    {Entry(m::CombinePictures), nullptr,
     "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, "
     "SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As color, "
     "MaskColour As color) as boolean",
     0},
    {Entry(m::CombineWithoutMaskColour), nullptr,
     "CombineQZR(Image As Picture, Mask As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, "
     "SourceY As Integer, Width As Integer, Height As Integer, UseColours As Boolean, ForeColour As color) as "
     "boolean",
     0},
    {Entry(m::CopyPixelFast), nullptr,
     "CopyPixelFastQZR(Source As Picture, DestX As Integer, DestY As Integer, SourceX As Integer, SourceY As "
     "Integer, Width As Integer, Height As Integer) as boolean",
     0},
};
#undef Entry

constexpr std::size_t kPictureMethodCount = sizeof gPictureMethods / sizeof gPictureMethods[0];

// Static and writable: an old host gets the method table converted in place of the one given here.
hostabi::ClassDefinition gPictureExtension = {
    hostabi::kClassDefinitionVersion, "Picture", {}, gPictureMethods, kPictureMethodCount, {}};

}  // namespace
}  // namespace composer

void host::PluginEntry() {
    for (hostabi::MethodDefinition& definition : composer::gGlobalMethods) host::PluginRegisterMethod(&definition);
    host::RegisterClassExtension(&composer::gPictureExtension);
}
