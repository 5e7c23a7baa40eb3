// ProbePlugin registers, in this order: the global methods of gGlobalsBeforeClass, a class extension of
// Picture with six methods, then the global methods of gGlobalsAfterClass. Most globals misbehave on
// purpose (each names the fault it commits); the tests check that the simulated host reports it.
#include <cstdint>
#include <cstring>

#include "host/abi.h"
#include "host/registration.h"
#include "host/services.h"

namespace probe {
namespace {

using hostabi::HostString;

// --- Faults --------------------------------------------------------------------------------------------
void LeakReference(HostString* s) { host::REALLockObject(s); }
void OverRelease(HostString* s) { host::REALUnlockString(s); }
int gNotAnObject = 0;
void ReleaseBogusPointer(HostString*) { host::REALUnlockString(reinterpret_cast<HostString*>(&gNotAnObject)); }
void WriteBeforeText(HostString* s) { const_cast<unsigned char*>(s->storage)[0] = 'x'; }
void WriteTerminator(HostString* s) { const_cast<unsigned char*>(s->storage)[1 + s->length] = 'x'; }
void ChangeLength(HostString* s) { s->length += 1; }
void ChangeReservedWord(HostString* s) { s->reserved2 = 0; }
std::int32_t LeakNewString() {
    host::REALBuildString("leaked", 6);
    return 0;
}
HostString* ReturnArgument(HostString* s) { return s; }
HostString* ReturnTwoReferences() {
    HostString* string = host::REALBuildString("twice", 5);
    host::REALLockObject(string);
    return string;
}
HostString* ReturnReleased() {
    HostString* string = host::REALBuildString("gone", 4);
    host::REALUnlockString(string);
    return string;
}
std::int32_t BooleanResult(std::int32_t value) { return value; }
// Reads the byte after the terminating zero: outside the string's storage.
std::int32_t ReadPastEnd(HostString* s) { return s->storage[1 + s->length + 1]; }
void SetUnknownEncoding(HostString* s) { host::REALSetStringEncoding(s, 0x12345); }

// --- Correct methods -----------------------------------------------------------------------------------
// Passes a reference it took to the host as the result: allowed.
HostString* ReturnShared(HostString* s) {
    host::REALLockObject(s);
    return s;
}
// A copy of `s` tagged `encoding`, as a correct method builds a result.
HostString* CopyTagged(HostString* s, std::int32_t encoding) {
    HostString* copy = host::REALBuildString(s->storage + 1, s->length);
    if (copy != nullptr) host::REALSetStringEncoding(copy, static_cast<std::uint32_t>(encoding));
    return copy;
}
// Every word as it arrived, so the tests can see defaults and booleans as passed.
std::int32_t Words(std::int32_t a, std::int32_t b, std::int32_t flag) { return a * 1000000 + b * 1000 + flag; }
std::int32_t RawWord(std::uint32_t word) { return static_cast<std::int32_t>(word); }
std::int32_t AfterClass() { return 42; }

// --- Picture methods: the instance comes first -----------------------------------------------------------
std::int32_t PictureCount(void* self) { return self != nullptr ? 1 : 0; }
std::int32_t PictureScaled(void* self, std::int32_t x) { return 2 * x + (self != nullptr ? 1 : 0); }
std::int32_t PictureColor(void*, std::uint32_t color) { return color == 0xFF8000 ? 1 : 0; }
HostString* PictureText(void*, HostString* s) { return CopyTagged(s, hostabi::TextEncodingASCII); }
void PictureNothing(void*, std::int32_t) {}
std::int32_t PictureFlag(void*, std::int32_t flag) { return flag; }

#define Entry(function) reinterpret_cast<void*>(&function)

hostabi::MethodDefinition gGlobalsBeforeClass[] = {
    {Entry(LeakReference), nullptr, "ProbeLeakReferenceQZR(s as string)", 0},
    {Entry(OverRelease), nullptr, "ProbeOverReleaseQZR(s as string)", 0},
    {Entry(ReleaseBogusPointer), nullptr, "ProbeReleaseBogusPointerQZR(s as string)", 0},
    {Entry(WriteBeforeText), nullptr, "ProbeWriteBeforeTextQZR(s as string)", 0},
    {Entry(WriteTerminator), nullptr, "ProbeWriteTerminatorQZR(s as string)", 0},
    {Entry(ChangeLength), nullptr, "ProbeChangeLengthQZR(s as string)", 0},
    {Entry(ChangeReservedWord), nullptr, "ProbeChangeReservedWordQZR(s as string)", 0},
    {Entry(LeakNewString), nullptr, "ProbeLeakNewStringQZR() as integer", 0},
    {Entry(ReturnArgument), nullptr, "ProbeReturnArgumentQZR(s as string) as string", 0},
    {Entry(ReturnTwoReferences), nullptr, "ProbeReturnTwoReferencesQZR() as string", 0},
    {Entry(ReturnReleased), nullptr, "ProbeReturnReleasedQZR() as string", 0},
    {Entry(BooleanResult), nullptr, "ProbeBooleanResultQZR(value as integer) as boolean", 0},
    {Entry(ReadPastEnd), nullptr, "ProbeReadPastEndQZR(s as string) as integer", 0},
    {Entry(SetUnknownEncoding), nullptr, "ProbeSetUnknownEncodingQZR(s as string)", 0},
    {Entry(ReturnShared), nullptr, "ProbeReturnSharedQZR(s as string) as string", 0},
    {Entry(CopyTagged), nullptr, "ProbeCopyTaggedQZR(s as string, encoding as integer) as string", 0},
    {Entry(Words), nullptr, "ProbeWordsQZR(a as Integer, b as integer=46,flag As BOOLEAN = true) as integer", 0},
    {Entry(RawWord), nullptr, "ProbeRawWordQZR(b as boolean) as integer", 0},
};

// secondEntry is set in some records so that a conversion that drops it shows.
hostabi::MethodDefinition gPictureMethods[] = {
    {Entry(PictureCount), nullptr, "ProbeCountQZR() as integer", 0},
    {Entry(PictureScaled), Entry(PictureCount), "ProbeScaledQZR(x as integer) as integer", 0},
    {Entry(PictureColor), nullptr, "ProbeColorQZR(c as color) as boolean", 0},
    {Entry(PictureText), Entry(CopyTagged), "ProbeTextQZR(s as string) as string", 0},
    {Entry(PictureNothing), nullptr, "ProbeNothingQZR(x as integer)", 0},
    {Entry(PictureFlag), nullptr, "ProbeFlagQZR(flag as boolean) as integer", 0},
};

hostabi::ClassDefinition gPictureExtension = {hostabi::kClassDefinitionVersion,
                                              "Picture",
                                              {},
                                              gPictureMethods,
                                              sizeof gPictureMethods / sizeof gPictureMethods[0],
                                              {}};

hostabi::MethodDefinition gGlobalsAfterClass[] = {
    {Entry(AfterClass), nullptr, "ProbeAfterClassQZR() as integer", 0},
};

#undef Entry

}  // namespace
}  // namespace probe

void host::PluginEntry() {
    for (hostabi::MethodDefinition& definition : probe::gGlobalsBeforeClass) host::PluginRegisterMethod(&definition);
    host::RegisterClassExtension(&probe::gPictureExtension);
    for (hostabi::MethodDefinition& definition : probe::gGlobalsAfterClass) host::PluginRegisterMethod(&definition);
}
