// PixelMemoryPlugin's two method tables, in registration order, and its entry: the Picture extension
// first, then the global methods. The declarations are the interface that host programs call, byte for
// byte; every record carries flags 0.
#include <iterator>

#include "host/abi.h"
#include "host/registration.h"
#include "host/services.h"
#include "pixelmemory/methods.h"

namespace pixelmemory {
namespace {

using hostabi::MethodDefinition;
namespace m = methods;

// A function's address as the record holds it. A macro, not a function: an address constant keeps the
// tables statically initialised, with no constructor run at load.
#define Entry(function) reinterpret_cast<void*>(&function)

// Each record ties a function to the declaration text that describes its arguments. The cast to
// void* drops the function's type, so the compiler cannot notice when the two disagree: a changed
// parameter has to be changed in both places, in the same order. Layouts with an alpha byte use
// CopyWithAlphaToMemoryblock and declare AlphaValue; the others use CopyToMemoryblock.
// CopyARGBtoMemoryblockQZR appears twice, and the two records differ only by the LittleEndian
// argument, which sits before AlphaValue in the text and in the function alike.
MethodDefinition gPictureMethods[] = {
    {Entry(m::CopyToMemoryblock<Layout::RGB>), nullptr,
     "CopyRGBtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean", 0},
    {Entry(m::CopyToMemoryblock<Layout::BGR>), nullptr,
     "CopyBGRtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean", 0},
    {Entry(m::CopyWithAlphaToMemoryblock<Layout::ARGB>), nullptr,
     "CopyARGBtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean", 0},
    {Entry(m::CopyWithAlphaToMemoryblock<Layout::ABGR>), nullptr,
     "CopyABGRtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean", 0},
    {Entry(m::CopyWithAlphaToMemoryblock<Layout::RGBA>), nullptr,
     "CopyRGBAtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean", 0},
    {Entry(m::CopyWithAlphaToMemoryblock<Layout::BGRA>), nullptr,
     "CopyBGRAtoMemoryblockQZR(destination as memoryblock, offset as integer, AlphaValue as integer) as boolean", 0},
    {Entry(m::CopyToMemoryblock<Layout::XRGB>), nullptr,
     "CopyXRGBtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean", 0},
    {Entry(m::CopyToMemoryblock<Layout::XBGR>), nullptr,
     "CopyXBGRtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean", 0},
    {Entry(m::CopyToMemoryblock<Layout::RGBX>), nullptr,
     "CopyRGBXtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean", 0},
    {Entry(m::CopyToMemoryblock<Layout::BGRX>), nullptr,
     "CopyBGRXtoMemoryblockQZR(destination as memoryblock, offset as integer) as boolean", 0},
    {Entry(m::CopyARGBToMemoryblockEndian), nullptr,
     "CopyARGBtoMemoryblockQZR(destination as memoryblock, offset as integer, LittleEndian as boolean, AlphaValue "
     "as integer) as boolean",
     0},
    {Entry(m::CopyChannelToMemoryblock<m::Channel::Red>), nullptr,
     "CopyRtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean", 0},
    {Entry(m::CopyChannelToMemoryblock<m::Channel::Green>), nullptr,
     "CopyGtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean", 0},
    {Entry(m::CopyChannelToMemoryblock<m::Channel::Blue>), nullptr,
     "CopyBtoMemoryblockQZR(destination as memoryblock, offset as integer, PixelByteSize as integer) as boolean", 0},
};

// These functions take the block first and return a new picture, or null when the call is refused.
// The order of the layouts is not that of the Layout enum and nothing here is indexed by it, so
// what matters is that each template argument matches the name in its own text.
// MemoryblockGrayToPictureQZR has three forms: five arguments, then two of eight that differ only
// in taking integers or integer arrays. Their order Red, Blue, Green is also that of the C++
// parameters, so sorting the text into red, green, blue would hand over the wrong values.
MethodDefinition gGlobalMethods[] = {
    {Entry(m::MemoryblockToPicture<Layout::ARGB>), nullptr,
     "MemoryblockARGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) "
     "as picture",
     0},
    {Entry(m::MemoryblockToPicture<Layout::ABGR>), nullptr,
     "MemoryblockABGRtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) "
     "as picture",
     0},
    {Entry(m::MemoryblockToPicture<Layout::BGRA>), nullptr,
     "MemoryblockBGRAtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) "
     "as picture",
     0},
    {Entry(m::MemoryblockToPicture<Layout::RGBA>), nullptr,
     "MemoryblockRGBAtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) "
     "as picture",
     0},
    {Entry(m::MemoryblockToPicture<Layout::BGR>), nullptr,
     "MemoryblockBGRtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) "
     "as picture",
     0},
    {Entry(m::MemoryblockToPicture<Layout::RGB>), nullptr,
     "MemoryblockRGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer) "
     "as picture",
     0},
    {Entry(m::MemoryblockARGBToPictureEndian), nullptr,
     "MemoryblockARGBtoPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
     "LittleEndian as boolean) as picture",
     0},
    {Entry(m::MemoryblockGrayToPicture), nullptr,
     "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
     "PixelByteSize as integer) as picture",
     0},
    {Entry(m::MemoryblockGrayToPictureScaled), nullptr,
     "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
     "PixelByteSize as integer, Red as integer, Blue as integer, Green as integer) as picture",
     0},
    {Entry(m::MemoryblockGrayToPictureTables), nullptr,
     "MemoryblockGrayToPictureQZR(source as memoryblock, offset as integer, width as integer, height as integer, "
     "PixelByteSize as integer, Red() as integer, Blue() as integer, Green() as integer) as picture",
     0},
};
#undef Entry

// The class that the extension adds its methods to. The array has static storage, so its address
// stays valid for the record below as long as the plugin is loaded.
constexpr char kPictureClass[] = "Picture";

// Writable: an old host's registration replaces the method table with its 12-byte form.
hostabi::ClassDefinition gPictureExtension = {
    hostabi::kClassDefinitionVersion, kPictureClass, {}, gPictureMethods, std::size(gPictureMethods), {}};

// Picture has ten layouts, the endian form of ARGB and three channels, 14 in all; the global side
// has six layouts, the endian form and three grey forms, 10 in all. A record lost or added by
// accident stops the build, and a deliberate change must update these numbers. The extension's own
// count comes from std::size and follows by itself.
static_assert(std::size(gPictureMethods) == 14 && std::size(gGlobalMethods) == 10);

}  // namespace
}  // namespace pixelmemory

// Defined outside namespace pixelmemory, because a member of host can only be defined from a
// namespace that encloses it. The tables have internal linkage but can still be named from here,
// in the same file.
void host::PluginEntry() {
    // One call covers all the Picture methods, since the record carries their table and its
    // length.
    host::RegisterClassExtension(&pixelmemory::gPictureExtension);
    // Global methods have no such record and are registered one at a time. The loop variable must
    // be a reference: the host is then given the address of the static table entry, where a copy
    // would be gone after each turn.
    for (hostabi::MethodDefinition& definition : pixelmemory::gGlobalMethods) host::PluginRegisterMethod(&definition);
}
