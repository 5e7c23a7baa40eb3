// The simulated host's services as a plug-in reaches them: through the resolver, by name. These are the
// host's promises that the plug-ins rely on (copies, reference counts, conversions, answers for nil),
// and the checks that turn a plug-in's misuse into a reported violation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testhost/sim_host.h"

namespace {

using testhost::SimHost;

template <typename Signature>
Signature* Service(const char* name) {
    // An unserved name gives null, which stays null through the cast, so callers can test the
    // typed pointer directly.
    return reinterpret_cast<Signature*>(SimHost::Resolver()(name));
}

// The string and reference services, resolved once on construction from the host that is current
// at that moment. A test therefore declares its SimHost first.
struct Services {
    hostabi::service::REALBuildString* build = Service<hostabi::service::REALBuildString>("REALBuildString");
    hostabi::service::REALUnlockString* unlock = Service<hostabi::service::REALUnlockString>("REALUnlockString");
    hostabi::service::REALLockObject* lockObject = Service<hostabi::service::REALLockObject>("REALLockObject");
    hostabi::service::REALUnlockObject* unlockObject = Service<hostabi::service::REALUnlockObject>("REALUnlockObject");
    hostabi::service::REALGetStringEncoding* encodingOf =
        Service<hostabi::service::REALGetStringEncoding>("REALGetStringEncoding");
    hostabi::service::REALSetStringEncoding* setEncoding =
        Service<hostabi::service::REALSetStringEncoding>("REALSetStringEncoding");
    hostabi::service::REALConvertString* convert = Service<hostabi::service::REALConvertString>("REALConvertString");
};

TEST(HostServices, ResolverServesEveryHostServiceByItsExactName) {
    // Nothing is called through this variable until the counts at the end, but the static resolver
    // needs a living host to answer for.
    SimHost host;
    for (const char* name : {"RegisterPluginVersion",
                             "PluginRegisterMethod",
                             "PluginRegisterClassExtension",
                             "REALGetRBVersion",
                             "REALLockObject",
                             "REALUnlockObject",
                             "REALBuildString",
                             "REALUnlockString",
                             "REALGetStringEncoding",
                             "REALConvertString",
                             "REALSetStringEncoding",
                             "newPicture",
                             "REALLockPictureDescription",
                             "unlockPictureDescription",
                             "pluginPictureGraphicsGetter",
                             "REALLoadObjectMethod",
                             "REALGetPropValueInt",
                             "memoryBlockGetPtr",
                             "RuntimeUBound",
                             "RuntimeDirectReadIntArray"}) {
        EXPECT_NE(SimHost::Resolver()(name), nullptr) << name;
    }
    // A difference in capitals or a trailing blank is enough to miss. A plug-in that misspells a
    // name has to cope with null here just as in a real host.
    EXPECT_EQ(SimHost::Resolver()("realbuildstring"), nullptr);
    EXPECT_EQ(SimHost::Resolver()("REALBuildString "), nullptr);
    EXPECT_EQ(SimHost::Resolver()("NoSuchService"), nullptr);
    // The two misspelt lookups are not counted under the correct name, so only the one from the
    // loop remains.
    EXPECT_EQ(host.RequestCount("REALBuildString"), 1);
    // Requests that were answered with null are counted as well, which lets a test see that a
    // plug-in asked for something it did not get.
    EXPECT_EQ(host.RequestCount("NoSuchService"), 1);
}

TEST(HostServices, WithheldServicesAndModesAnswerNull) {
    SimHost host;
    host.Withhold("REALConvertString");
    EXPECT_EQ(SimHost::Resolver()("REALConvertString"), nullptr);
    host.Provide("REALConvertString");
    EXPECT_NE(SimHost::Resolver()("REALConvertString"), nullptr);

    // Without a version the host does not answer with some default: the service itself is missing,
    // so a plug-in has to check the address before it calls.
    host.SetHostVersion(std::nullopt);
    EXPECT_EQ(SimHost::Resolver()("REALGetRBVersion"), nullptr);
    host.SetHostVersion(5.8);
    auto* version = Service<hostabi::service::REALGetRBVersion>("REALGetRBVersion");
    ASSERT_NE(version, nullptr);
    // Comparing doubles exactly is fine here, since the value is passed through without any
    // arithmetic.
    EXPECT_EQ(version(), 5.8);

    // The mode overrides the individual services: method registration is refused although nobody
    // withheld it.
    host.SetResolverMode(testhost::ResolverMode::OnlyRegisterPluginVersion);
    EXPECT_NE(SimHost::Resolver()("RegisterPluginVersion"), nullptr);
    EXPECT_EQ(SimHost::Resolver()("PluginRegisterMethod"), nullptr);
    host.SetResolverMode(testhost::ResolverMode::NoServices);
    EXPECT_EQ(SimHost::Resolver()("RegisterPluginVersion"), nullptr);
}

TEST(HostServices, BuildStringCopiesTheBytesIntoANewStringWithOneReference) {
    SimHost host;
    const Services s;
    // The zero in the middle proves that the length decides how much is copied, and not the first
    // zero byte.
    char bytes[] = {'a', '\0', 'b'};
    hostabi::HostString* string = s.build(bytes, 3);
    ASSERT_NE(string, nullptr);
    bytes[0] = 'z';  // a copy: the caller's block may go away at once
    EXPECT_EQ(host.Bytes(string), std::string("a\0b", 3));
    EXPECT_EQ(host.RefCount(string), 1);
    EXPECT_EQ(s.encodingOf(string), hostabi::TextEncodingNone);
    // The record as plug-ins read it: text at storage + 1, one zero byte after it.
    EXPECT_EQ(string->length, 3);
    // Four characters are compared for a length of 3, so the terminator is part of the check. Byte
    // 0 of the storage lies before the text and does not belong to it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(string->storage) + 1, 4), std::string("a\0b\0", 4));

    // A null address is accepted as long as the length is 0, and still makes a real string that
    // has to be released.
    hostabi::HostString* empty = s.build(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->storage[1], 0);
    EXPECT_EQ(host.LiveObjectCount(), 2u);

    s.unlock(string);
    s.unlock(empty);
    EXPECT_EQ(host.LiveObjectCount(), 0u);
    EXPECT_TRUE(host.TakeViolations().empty());

    // A negative length is the plug-in's fault, reported, and no string is made.
    EXPECT_EQ(s.build(bytes, -1), nullptr);
    // No half-made string may stay behind when the length is refused.
    EXPECT_EQ(host.LiveObjectCount(), 0u);
    const std::vector<std::string> violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("negative length"), std::string::npos) << violations[0];
}

// A 32-bit host's string holds up to INT32_MAX bytes: such a string is made, checked (the zero byte after
// its text is at INT32_MAX + 1) and freed like any other; a longer one a 64-bit caller could hand over is
// refused with the host's failure answer. Natively only: the 32-bit process has no 2 GiB to give.
TEST(HostServices, StringsOfEveryLengthA32BitHostHoldsAreCheckedWithoutOverflow) {
    if (sizeof(void*) < 8) GTEST_SKIP() << "a 32-bit process cannot hold a string of 2 GiB";
    SimHost host;
    const Services s;
    // Pages never written read as zeros without taking memory: only the host's copy does.
    testhost::os::GuardedMapping source;
    // One byte longer than the longest string, so the same mapping serves for the length that just
    // fits and the one that is too long. The sum is formed as size_t because it would overflow in
    // 32 bits.
    const unsigned char* zeros = testhost::os::MapEndingAtGuardPage(std::size_t{INT32_MAX} + 1, source);
    ASSERT_NE(zeros, nullptr);
    hostabi::HostString* longest = s.build(zeros, INT32_MAX);
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->length, INT32_MAX);
    // The text starts at storage byte 1, so its terminator is at 1 + INT32_MAX, an index that a
    // 32-bit signed integer cannot hold.
    EXPECT_EQ(longest->storage[std::size_t{INT32_MAX} + 1], 0);
    s.unlock(longest);
    EXPECT_EQ(host.LiveObjectCount(), 0u);
    // One byte too many gives null instead of a string whose length has wrapped to a negative
    // number.
    EXPECT_EQ(host.NewString(std::string_view(reinterpret_cast<const char*>(zeros), std::size_t{INT32_MAX} + 1),
                             hostabi::TextEncodingNone),
              nullptr);
    testhost::os::Unmap(source);
    // Refusing the longer string is an ordinary failure and not a violation, unlike a negative
    // length handed to the build service.
    EXPECT_TRUE(host.TakeViolations().empty());
}

TEST(HostServices, ReferencesCountUpAndDownAndTheLastReleaseFreesTheString) {
    SimHost host;
    const Services s;
    hostabi::HostString* string = s.build("x", 1);
    // Strings are objects too: the object services and REALUnlockString work on one and the same
    // count, so they can be mixed.
    s.lockObject(string);
    EXPECT_EQ(host.RefCount(string), 2);
    s.unlockObject(string);
    EXPECT_EQ(host.RefCount(string), 1);
    s.unlock(string);
    EXPECT_FALSE(host.IsLive(string));
    EXPECT_TRUE(host.TakeViolations().empty());

    // Releasing it again, or releasing what never was a string, is the plug-in's fault.
    s.unlock(string);
    // An address that was never an object, to be told apart from one that has been released. The
    // messages checked below differ, which helps to tell a double release from a wild pointer.
    int notAString = 0;
    s.unlock(reinterpret_cast<hostabi::HostString*>(&notAString));
    s.lockObject(&notAString);
    const std::vector<std::string> violations = host.TakeViolations();
    // Each misuse is reported separately and in order, and the host goes on working after it.
    ASSERT_EQ(violations.size(), 3u);
    EXPECT_NE(violations[0].find("released earlier"), std::string::npos) << violations[0];
    EXPECT_NE(violations[1].find("not a live host string"), std::string::npos) << violations[1];
    EXPECT_NE(violations[2].find("not a live host object"), std::string::npos) << violations[2];
}

TEST(HostServices, ConvertStringMakesANewStringAndLeavesTheSourceAlone) {
    SimHost host;
    const Services s;
    // The last two bytes are one character, U+00E9, so the text has 5 bytes but 4 characters.
    hostabi::HostString* source = host.NewString("caf\xC3\xA9", hostabi::TextEncodingUTF8);
    hostabi::HostString* utf16 = s.convert(source, hostabi::TextEncodingUTF16);
    ASSERT_NE(utf16, nullptr);
    EXPECT_NE(utf16, source);
    // Four characters of two bytes each, low byte first and with no byte order mark. The explicit
    // 8 is needed because the text contains zero bytes.
    EXPECT_EQ(host.Bytes(utf16), std::string("c\0a\0f\0\xE9\0", 8));
    EXPECT_EQ(host.EncodingOf(utf16), hostabi::TextEncodingUTF16);
    EXPECT_EQ(host.RefCount(utf16), 1);
    // Converting neither uses up nor adds a reference to the source; the caller still has to
    // release both strings.
    EXPECT_EQ(host.RefCount(source), 1);
    EXPECT_EQ(host.Bytes(source), "caf\xC3\xA9");

    hostabi::HostString* same = s.convert(source, hostabi::TextEncodingUTF8);
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same, source) << "a conversion is always a new string";
    EXPECT_EQ(host.Bytes(same), host.Bytes(source));

    // Raw bytes are taken as they are and tagged with the target.
    hostabi::HostString* raw = host.NewString("\xFF\xFE", hostabi::TextEncodingNone);
    // FF FE is not valid UTF-8. It comes through unchanged, so a plug-in cannot take the UTF-8 tag
    // on a converted string as proof that its bytes are well formed.
    hostabi::HostString* tagged = s.convert(raw, hostabi::TextEncodingUTF8);
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(host.Bytes(tagged), "\xFF\xFE");
    EXPECT_EQ(host.EncodingOf(tagged), hostabi::TextEncodingUTF8);

    // An unknown target encoding and a nil source both answer null without a violation, as the
    // empty list at the end shows. The plug-in has to check the result.
    EXPECT_EQ(s.convert(source, 0x0BAD), nullptr);
    EXPECT_EQ(s.convert(nullptr, hostabi::TextEncodingUTF8), nullptr);
    EXPECT_EQ(s.encodingOf(nullptr), hostabi::TextEncodingNone);
    // Converted strings belong to the caller of the service and are released by it. The strings
    // made with NewString belong to the test and go with ReleaseTestReferences.
    for (hostabi::HostString* made : {utf16, same, tagged}) s.unlock(made);
    host.ReleaseTestReferences();
    EXPECT_EQ(host.LiveObjectCount(), 0u);
    EXPECT_TRUE(host.TakeViolations().empty());
}

TEST(HostServices, SetStringEncodingChangesOnlyTheTag) {
    SimHost host;
    const Services s;
    hostabi::HostString* string = host.NewString("abc", hostabi::TextEncodingNone);
    s.setEncoding(string, hostabi::TextEncodingASCII);
    EXPECT_EQ(s.encodingOf(string), hostabi::TextEncodingASCII);
    // No bytes are converted, so setting an encoding that does not fit the bytes changes what the
    // text means.
    EXPECT_EQ(host.Bytes(string), "abc");
    EXPECT_TRUE(host.TakeViolations().empty());
    s.setEncoding(string, 0x0BAD);
    // The unknown encoding was refused and the former tag kept, so the string remains usable.
    EXPECT_EQ(s.encodingOf(string), hostabi::TextEncodingASCII);
    s.setEncoding(nullptr, hostabi::TextEncodingASCII);
    // One violation for the unknown encoding and one for nil. Setting is stricter than reading:
    // asking for the encoding of nil is allowed and answers none.
    EXPECT_EQ(host.TakeViolations().size(), 2u);
    host.ReleaseTestReferences();
}

// What a plug-in hands the registration services is read without trusting it: bad records are
// reported instead of crashing the host, and so is registering before the interface version.
TEST(HostServices, RegistrationServicesCheckWhatTheyAreHanded) {
    SimHost host;
    auto* registerVersion = Service<hostabi::service::RegisterPluginVersion>("RegisterPluginVersion");
    auto* registerMethod = Service<hostabi::service::PluginRegisterMethod>("PluginRegisterMethod");
    auto* registerClass = Service<hostabi::service::PluginRegisterClassExtension>("PluginRegisterClassExtension");
    int function = 0;
    // The registration records need some address that is not null. It is never called in this
    // test, so the address of a plain integer will do.
    auto* someFunction = static_cast<void*>(&function);

    // Registered on purpose before the version, which is the only thing wrong with this record. It
    // is kept all the same, so the report does not hide the method from FindMethod or Methods.
    hostabi::MethodDefinition early{someFunction, nullptr, "EarlyQZR() as integer", 0};
    registerMethod(&early);
    std::vector<std::string> violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("before RegisterPluginVersion"), std::string::npos) << violations[0];
    ASSERT_EQ(host.Methods().size(), 1u) << "still recorded, as a host would";
    EXPECT_EQ(host.Methods()[0].declaration, "EarlyQZR() as integer");

    // From here on the order is right, so the violations below are due to the records alone.
    registerVersion(9);
    hostabi::MethodDefinition unparsable{someFunction, nullptr, "BrokenQZR(a as) as integer", 0};
    // The record itself can be read, but its declaration points to address 16, which is not
    // readable. Below, the record's own address is 16 instead, and the report tells the two apart.
    hostabi::MethodDefinition unreadableText{someFunction, nullptr, reinterpret_cast<const char*>(16), 0};
    registerMethod(&unparsable);
    registerMethod(&unreadableText);
    registerMethod(reinterpret_cast<hostabi::MethodDefinition*>(16));
    registerMethod(nullptr);
    violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 4u);
    EXPECT_NE(violations[0].find("does not parse"), std::string::npos) << violations[0];
    EXPECT_NE(violations[1].find("not a readable text"), std::string::npos) << violations[1];
    EXPECT_NE(violations[2].find("not a readable method record"), std::string::npos) << violations[2];
    EXPECT_NE(violations[3].find("not a readable method record"), std::string::npos) << violations[3];

    hostabi::MethodDefinition methods[] = {{someFunction, nullptr, "OneQZR() as integer", 0}};
    // Each of the four definitions differs from a good one in a single field: the version word,
    // the class name, a count far beyond the one method in the table, and a count of 3 without any
    // table.
    hostabi::ClassDefinition wrongVersion{8, "Picture", {}, methods, 1, {}};
    hostabi::ClassDefinition unknownClass{9, "Window", {}, methods, 1, {}};
    hostabi::ClassDefinition hugeCount{9, "Picture", {}, methods, 1u << 20, {}};
    hostabi::ClassDefinition noTable{9, "Picture", {}, nullptr, 3, {}};
    for (hostabi::ClassDefinition* definition : {&wrongVersion, &unknownClass, &hugeCount, &noTable}) {
        registerClass(definition);
    }
    registerClass(reinterpret_cast<hostabi::ClassDefinition*>(16));
    // Taken together after all five calls: the reports come in the order of the calls, so the
    // indexes below match the definitions above.
    violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 5u);
    EXPECT_NE(violations[0].find("version word is 8"), std::string::npos) << violations[0];
    EXPECT_NE(violations[1].find("no class Window"), std::string::npos) << violations[1];
    EXPECT_NE(violations[2].find("not usable"), std::string::npos) << violations[2];
    EXPECT_NE(violations[3].find("not usable"), std::string::npos) << violations[3];
    EXPECT_NE(violations[4].find("not a readable class record"), std::string::npos) << violations[4];
}

// Strings end at a guard page unless a benchmark switches it off; both layouts are the same to a reader.
TEST(HostServices, GuardPagesAreAnOption) {
    for (bool guarded : {true, false}) {
        SimHost host({.guardPages = guarded});
        hostabi::HostString* string = host.NewString("edge");
        ASSERT_NE(string, nullptr);
        // Read up to the zero byte and without the length, which works only if the terminator is
        // in place in both layouts.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(string->storage) + 1), "edge");
        // The byte before the text and the host-private words hold known values. A plug-in's write
        // to any of them can only be noticed because they start out that way.
        EXPECT_EQ(string->storage[0], testhost::kStorageLeadByte);
        EXPECT_EQ(string->reserved0, testhost::kStringReservedWord0);
        EXPECT_EQ(string->reserved2, testhost::kStringReservedWord2);
        host.ReleaseTestReferences();
        EXPECT_EQ(host.LiveObjectCount(), 0u);
    }
}

TEST(HostServices, OnlyTheCurrentHostIsServed) {
    SimHost outer;
    hostabi::HostString* outerString = nullptr;
    {
        // Constructing a host makes it the current one, so the services resolved in this block act
        // on inner although outer is still alive.
        SimHost inner;
        const Services s;
        hostabi::HostString* innerString = s.build("inner", 5);
        EXPECT_TRUE(inner.IsLive(innerString));
        // Each host keeps its own record of objects, so a string of one is unknown to the other.
        EXPECT_FALSE(outer.IsLive(innerString));
        s.unlock(innerString);
    }
    // The outer host is current again once the inner one is gone.
    const Services s;
    // Built and released through the outer host again, which the inner host's destruction must
    // have restored.
    outerString = s.build("outer", 5);
    EXPECT_TRUE(outer.IsLive(outerString));
    s.unlock(outerString);
}

// Thousands of objects at once, and as many released among them: each live one is found by its address
// and each released one is told apart from an address that never was an object.
TEST(HostServices, EveryLiveStringIsFoundAndEveryReleasedOneIsKnownAsReleased) {
    // With guard pages each of the 5000 strings would need pages of its own; without them they are
    // cheap enough to make in such numbers.
    SimHost host({.guardPages = false});
    const Services s;
    std::vector<hostabi::HostString*> strings;
    // Each string holds the bytes of its own index, so a lookup that returned the wrong string
    // would show in the contents and not only in the count.
    for (int i = 0; i < 5000; ++i) strings.push_back(s.build(&i, sizeof i));
    // Frees the even indexes and keeps the odd ones, so released and live addresses lie mixed when
    // they are looked up.
    for (std::size_t i = 0; i < strings.size(); i += 2) s.unlock(strings[i]);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        ASSERT_EQ(host.IsLive(strings[i]), i % 2 == 1) << i;
        if (i % 2 == 0) continue;
        ASSERT_EQ(host.RefCount(strings[i]), 1) << i;
        int value = 0;
        // Copied out because the bytes need not be aligned for an int. A temporary returned by
        // Bytes lives until the end of this statement, which is long enough.
        std::memcpy(&value, host.Bytes(strings[i]).data(), sizeof value);
        ASSERT_EQ(value, static_cast<int>(i));
    }
    // Asking IsLive about a released string is the test's right and is not reported, unlike
    // releasing one.
    EXPECT_TRUE(host.TakeViolations().empty());
    // Index 2 is even and was freed in the loop above, so this is a second release of the same
    // string.
    s.unlock(strings[2]);
    int neverAString = 0;
    s.unlock(reinterpret_cast<hostabi::HostString*>(&neverAString));
    const std::vector<std::string> violations = host.TakeViolations();
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_NE(violations[0].find("(released earlier)"), std::string::npos) << violations[0];
    // The word released must be missing here altogether, or the report would suggest a double
    // release where the pointer never was a string.
    EXPECT_EQ(violations[1].find("released"), std::string::npos) << violations[1];
    for (std::size_t i = 1; i < strings.size(); i += 2) s.unlock(strings[i]);
    EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
}

// The host's own time is measured only while asked for, over every service call, and answers stay the same.
TEST(HostServices, ServiceTimeIsMeasuredOnlyWhileAskedFor) {
    SimHost host({.guardPages = false});
    const Services s;
    s.unlock(s.build("a", 1));
    // Both services were called just now, but measuring is off, so nothing was counted.
    EXPECT_EQ(host.TakeServiceTime().calls, 0u);
    host.MeasureServiceTime(true);
    // The three calls counted below are this build, the encoding change and the unlock. The test's
    // own questions to the host between them, Bytes and EncodingOf, are not services and do not
    // count.
    hostabi::HostString* string = s.build("ab", 2);
    s.setEncoding(string, hostabi::TextEncodingUTF8);
    EXPECT_EQ(host.Bytes(string), "ab");
    EXPECT_EQ(host.EncodingOf(string), hostabi::TextEncodingUTF8);
    s.unlock(string);
    const testhost::ServiceTime measured = host.TakeServiceTime();
    EXPECT_EQ(measured.calls, 3u);
    EXPECT_GT(measured.seconds, 0.0);
    // Taking the time also resets it, so each figure covers only what has happened since the last
    // one.
    EXPECT_EQ(host.TakeServiceTime().calls, 0u);
    host.MeasureServiceTime(false);
    s.unlock(s.build("c", 1));
    EXPECT_EQ(host.TakeServiceTime().calls, 0u);
    EXPECT_EQ(host.LiveObjectCount(), 0u) << host.DescribeLiveObjects();
    EXPECT_TRUE(host.TakeViolations().empty());
}

// The plug-ins start no threads: a service called from another thread does nothing, answers zero and
// is reported.
TEST(HostServices, ServicesCalledFromAnotherThreadAreRefusedAndReported) {
    SimHost host;
    const Services s;
    hostabi::HostString* string = host.NewString("kept", hostabi::TextEncodingUTF8);
    // Starts as a valid pointer, so the null found afterwards must have come from the refused
    // call.
    hostabi::HostString* built = string;
    std::uint32_t encoding = 0;
    // The thread is joined at once, so no two threads ever use the host together. What the host
    // objects to is the calling thread itself and not a collision.
    std::thread([&] {
        built = s.build("other", 5);
        s.lockObject(string);
        encoding = s.encodingOf(string);
    }).join();
    EXPECT_EQ(built, nullptr);
    EXPECT_EQ(encoding, hostabi::TextEncodingNone);
    // The lock from the other thread had no effect. Had it counted, the test's release at the end
    // would not free the string.
    EXPECT_EQ(host.RefCount(string), 1);
    EXPECT_EQ(host.LiveObjectCount(), 1u) << host.DescribeLiveObjects();
    const std::vector<std::string> violations = host.TakeViolations();
    // The three calls are summed up in one report with their number, instead of one report each.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("3 service calls from a thread other than the host's"), std::string::npos)
        << violations[0];
    // The host's own thread is served as before; the refusal leaves no lasting state behind.
    EXPECT_EQ(s.encodingOf(string), hostabi::TextEncodingUTF8);
    host.ReleaseTestReferences();
}

}  // namespace
