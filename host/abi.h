// The binary contract between the host and a plug-in: the records both sides read and write, the
// signatures of the host services and the text-encoding codes. On 32-bit Windows every layout here is
// the host's own; natively the same fields keep their order with natural alignment (a "word" is a
// pointer-sized unsigned integer).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostabi {

using Word = std::uintptr_t;

// One registered method. The host reads `declaration` and calls `function`.
struct MethodDefinition {
    void* function;
    void* secondEntry;
    const char* declaration;
    std::uint32_t flags;
};

// The record form of a class extension's method table for hosts older than 5.9: no flags.
struct LegacyMethodDefinition {
    void* function;
    void* secondEntry;
    const char* declaration;
};

// A class extension: 25 words, of which only the version, the class name and the method table are used.
struct ClassDefinition {
    Word version;           // word 0: always kClassDefinitionVersion
    const char* className;  // word 1
    Word unusedWords2To8[7];
    void* methodTable;  // word 9: MethodDefinition[], or LegacyMethodDefinition[] once converted
    Word methodCount;   // word 10
    Word unusedWords11To24[14];
};

inline constexpr Word kClassDefinitionVersion = 9;
inline constexpr std::int32_t kPluginInterfaceVersion = 9;

// A host string as the plug-in reads it: `length` bytes of text at `storage + 1`, one zero byte after them.
struct HostString {
    std::int32_t reserved0;
    const unsigned char* storage;
    std::int32_t reserved2;
    std::int32_t length;
};

// Filled by REALLockPictureDescription. The caller provides room for nine words; only the first two
// are read.
struct PictureDescription {
    std::int32_t kind;
    void* bitmap;
    Word room[7];
};

inline constexpr std::uint32_t kPictureDescriptionGdiBitmap = 7;

// Natively the bitmap handle of a kind-7 description is the address of this record, kept by the host;
// on Windows it is an HBITMAP and GDI's BITMAP record, of the same layout, is read with GetObjectA.
struct NativeBitmap {
    std::int32_t bmType;
    std::int32_t bmWidth;
    std::int32_t bmHeight;
    std::int32_t bmWidthBytes;
    std::uint16_t bmPlanes;
    std::uint16_t bmBitsPixel;
    void* bmBits;
};

// Text-encoding codes carried by every host string.
inline constexpr std::uint32_t TextEncodingNone = 0xFFFF;
inline constexpr std::uint32_t TextEncodingASCII = 0x600;
inline constexpr std::uint32_t TextEncodingUTF16 = 0x100;  // little-endian code units
inline constexpr std::uint32_t TextEncodingUTF8 = 0x8000100;
inline constexpr std::uint32_t TextEncodingUTF32 = 0xC000100;  // little-endian
inline constexpr std::uint32_t TextEncodingWindowsLatin1 = 0x500;
inline constexpr std::uint32_t TextEncodingMacRoman = 0;

// The host's name-to-address function; null means the host lacks the service.
using HostResolver = void* (*)(const char* name);

// Signatures of the host services, each under the name the resolver knows it by.
namespace service {
using RegisterPluginVersion = void(std::int32_t version);
using PluginRegisterMethod = void(MethodDefinition* definition);
using PluginRegisterClassExtension = void(ClassDefinition* definition);
using REALGetRBVersion = double();
using REALLockObject = void(void* object);
using REALUnlockObject = void(void* object);
using newPicture = void*(std::int32_t width, std::int32_t height, std::int32_t depth);
using REALLockPictureDescription = bool(void* picture, PictureDescription* description, std::uint32_t kind);
using unlockPictureDescription = void(void* picture);
using pluginPictureGraphicsGetter = void*(void* picture);
using REALLoadObjectMethod = void*(void* object, const char* declaration);
using REALGetPropValueInt = bool(void* object, const char* property, std::int32_t* value);
using memoryBlockGetPtr = void*(void* block);
using RuntimeUBound = std::int32_t(void* array);
using RuntimeDirectReadIntArray = std::int32_t(void* array, std::int32_t index);
using REALBuildString = HostString*(const void* bytes, std::int32_t length);
using REALUnlockString = void(HostString* string);
using REALGetStringEncoding = std::uint32_t(HostString* string);
using REALConvertString = HostString*(HostString* string, std::uint32_t encoding);
using REALSetStringEncoding = void(HostString* string, std::uint32_t encoding);
}  // namespace service

// The graphics method that REALLoadObjectMethod finds under kDrawPictureDeclaration.
using DrawPictureMethod = void(void* graphics, void* picture, std::int32_t x, std::int32_t y, std::int32_t dw,
                               std::int32_t dh, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh);
inline constexpr const char kDrawPictureDeclaration[] =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, sx as Integer, sy as "
    "Integer, sw as Integer, sh as Integer )";

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(MethodDefinition) == 16);
static_assert(sizeof(LegacyMethodDefinition) == 12);
static_assert(sizeof(ClassDefinition) == 100);
static_assert(offsetof(ClassDefinition, methodTable) == 36 && offsetof(ClassDefinition, methodCount) == 40);
static_assert(sizeof(HostString) == 16);
static_assert(offsetof(HostString, storage) == 4 && offsetof(HostString, length) == 12);
static_assert(sizeof(PictureDescription) == 36);
#endif
static_assert(sizeof(ClassDefinition) == 25 * sizeof(Word));
static_assert(offsetof(ClassDefinition, methodTable) == 9 * sizeof(Word));
static_assert(offsetof(ClassDefinition, methodCount) == 10 * sizeof(Word));
static_assert(sizeof(PictureDescription) == 9 * sizeof(Word));

}  // namespace hostabi
