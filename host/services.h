// One wrapper per host service, each bearing the service's name. A wrapper resolves its service on first
// use and caches the address for the rest of the process; while the host lacks the service, every call
// asks again and yields the zero of its result type. Where that zero could be taken for an answer (an
// encoding 0, an array bound 0) or a caller must know that the service acted (a string tagged, a reference
// taken to be released later), the wrapper answers nothing or false instead. A service that hands the
// plug-in something to give back (a reference: REALLockObject, newPicture, pluginPictureGraphicsGetter; a
// description lock) fails, without asking the host, while the host lacks the service that gives it back
// (REALUnlockObject, unlockPictureDescription). A converted string is given back only when the plug-in
// keeps it: its callers ask OffersREALUnlockString first.
#pragma once

#include <optional>

#include "host/abi.h"

namespace host {

using hostabi::ClassDefinition;
using hostabi::HostString;
using hostabi::MethodDefinition;
using hostabi::PictureDescription;

// Stores the resolver that REALPluginMain received; every wrapper resolves through it.
void SetResolver(hostabi::HostResolver resolver);
// Asks the stored resolver for `name` (null when no resolver is stored).
void* ResolveService(const char* name);

// Resolves "PluginRegisterClassExtension" into its cache without calling it: the service, or null.
// RegisterClassExtension resolves first and calls last, with the legacy conversion in between.
hostabi::service::PluginRegisterClassExtension* ResolvePluginRegisterClassExtension();

void PluginRegisterMethod(MethodDefinition* definition);
void PluginRegisterClassExtension(ClassDefinition* definition);
double REALGetRBVersion();
// Whether the reference was taken: false when the host lacks the service.
bool REALLockObject(void* object);
void REALUnlockObject(void* object);
void* newPicture(std::int32_t width, std::int32_t height, std::int32_t depth);
bool REALLockPictureDescription(void* picture, PictureDescription* description, std::uint32_t kind);
void unlockPictureDescription(void* picture);
void* pluginPictureGraphicsGetter(void* picture);
void* REALLoadObjectMethod(void* object, const char* declaration);
bool REALGetPropValueInt(void* object, const char* property, std::int32_t* value);
void* memoryBlockGetPtr(void* block);
// Nothing when the host lacks the service: a bound or an element of 0 is an answer.
std::optional<std::int32_t> RuntimeUBound(void* array);
std::optional<std::int32_t> RuntimeDirectReadIntArray(void* array, std::int32_t index);
HostString* REALBuildString(const void* bytes, std::int32_t length);
void REALUnlockString(HostString* string);
// Nothing when the host lacks the service: the encoding 0 is MacRoman.
std::optional<std::uint32_t> REALGetStringEncoding(HostString* string);
HostString* REALConvertString(HostString* string, std::uint32_t encoding);
// Whether the host can take back a string that the plug-in holds (a converted argument, a string built
// only to be converted): without it the plug-in converts nothing it would have to give back.
bool OffersREALUnlockString();
// Whether the string was tagged: false when the host lacks the service.
bool REALSetStringEncoding(HostString* string, std::uint32_t encoding);
// Whether the host can tag a string with its encoding: a string built to be tagged is built only then.
bool OffersREALSetStringEncoding();

}  // namespace host
