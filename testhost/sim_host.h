// SimHost plays the host application for tests, benchmarks and qzrhost: it loads built plug-ins, serves
// the host services by name, records every registration and calls registered methods by their
// declaration, checking the plug-in's behaviour at every step.
//
// One SimHost is current at a time (the one constructed last and not yet destroyed; destroying it makes
// the one before current again): the resolver and the services are plain functions, as the host's are,
// and reach it through a process-wide pointer. Services called while no host is current answer zero.
//
//   testhost::SimHost host;
//   host.LoadPlugin("TextToolsPlugin");
//   hostabi::HostString* a = host.NewString("abc", hostabi::TextEncodingUTF8);
//   testhost::CallResult r = host.Call("StrCompBytesQZR(a as string, b as string) as integer", {a, nullptr});
//   EXPECT_TRUE(r.clean) << r.report;  // then r.integer, r.boolean or r.string
//
// Strings made by NewString and strings returned by calls are held by the test: Release drops one such
// reference, ReleaseTestReferences all of them (a fixture's TearDown), after which LiveObjectCount() is 0
// unless something leaked.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/abi.h"
#include "testhost/declaration.h"
#include "testhost/objects.h"
#include "testhost/plugin_library.h"
#include "testhost/text_encoding.h"

namespace testhost {

struct Options {
    // String storage ends at a no-access page, so that reading past the terminating zero faults. Slow:
    // benchmarks switch it off.
    bool guardPages = true;
    // Snapshot the objects around every call and report what changed. Benchmarks may switch it off.
    bool checkCalls = true;
};

enum class ResolverMode {
    AllServices,                // every service the host offers, less the withheld ones
    OnlyRegisterPluginVersion,  // null for every other name
    NoServices,                 // null for every name, RegisterPluginVersion included
};

// One method as registered: the record's address and a copy of what it held at registration.
struct RegisteredMethod {
    const void* record = nullptr;  // a MethodDefinition, or a LegacyMethodDefinition in a converted table
    void* function = nullptr;
    void* secondEntry = nullptr;
    const char* declarationAddress = nullptr;
    std::string declaration;             // the text at declarationAddress
    std::optional<std::uint32_t> flags;  // absent in legacy records
    std::optional<Declaration> parsed;   // absent when the declaration does not parse (a violation)
};

struct RegisteredClass {
    const hostabi::ClassDefinition* record = nullptr;
    std::array<hostabi::Word, 25> words{};  // as they were at registration
    std::string className;
    const void* methodTable = nullptr;
    bool legacyTable = false;  // read as 12-byte records, since the host answered a version below 5.9 or none
    std::vector<RegisteredMethod> methods;
};

enum class RegistrationKind { Version, Method, ClassExtension };
struct RegistrationEvent {
    RegistrationKind kind;
    std::size_t index;  // into RegisteredVersions(), Methods() or ClassExtensions()
};

// One argument of a call: the value and what it claims to be, checked against the declared type.
class Arg {
  public:
    enum class Kind { Nil, String, Integer, Color, Boolean, Word, Object };

    Arg(std::nullptr_t) : kind_(Kind::Nil) {}
    Arg(hostabi::HostString* string) : kind_(string != nullptr ? Kind::String : Kind::Nil), word_(Bits(string)) {}
    Arg(std::int32_t value) : kind_(Kind::Integer), word_(static_cast<std::uint32_t>(value)) {}
    // An integer given by its 32 bits, e.g. an encoding code.
    Arg(std::uint32_t value) : kind_(Kind::Integer), word_(value) {}
    Arg(bool value) : kind_(Kind::Boolean), word_(value ? 1 : 0) {}
    static Arg Color(std::uint32_t value) { return Arg(Kind::Color, value); }
    // A raw 32-bit word for an integer, color or boolean parameter, e.g. 0x100, a false boolean.
    static Arg Word(std::uint32_t value) { return Arg(Kind::Word, value); }
    // A picture, memory block or array of the host (null is nil).
    static Arg Object(void* object) { return Arg(object != nullptr ? Kind::Object : Kind::Nil, Bits(object)); }

    Kind kind() const { return kind_; }
    std::uintptr_t word() const { return word_; }

  private:
    Arg(Kind kind, std::uintptr_t word) : kind_(kind), word_(word) {}
    static std::uintptr_t Bits(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
    Kind kind_;
    std::uintptr_t word_ = 0;
};

// What the test requires of a call's result beyond the checks every call gets.
struct Expect {
    std::optional<std::uint32_t> encoding;  // the tag a non-nil string result must carry
};

struct CallResult {
    bool called = false;  // false when the call was refused (no such method, wrong arguments)
    bool clean = false;   // called and nothing to report
    std::string report;   // one line per violation or refusal
    ValueType type = ValueType::None;
    std::int32_t integer = 0;           // integer and color results, and a boolean's 0 or 1
    bool boolean = false;
    hostabi::HostString* string = nullptr;  // a live host string held by the test, or nil
    void* object = nullptr;             // picture results
    std::uintptr_t raw = 0;             // the result register as the method left it
};

struct LoadResult {
    bool loaded = false;  // the library was loaded and REALPluginMain ran
    bool clean = false;   // loaded and nothing to report
    std::string report;
    const PluginLibrary* library = nullptr;
};

class SimHost {
  public:
    explicit SimHost(Options options = {});
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // --- What the host offers ---------------------------------------------------------------------------
    // A withheld service is answered with null until it is provided again.
    void Withhold(std::string_view service);
    void Provide(std::string_view service);
    // The answer of REALGetRBVersion; nothing means the host has no REALGetRBVersion at all.
    void SetHostVersion(std::optional<double> version);
    void SetResolverMode(ResolverMode mode);
    // How often the resolver was asked for `name` (any name, known or not) since the last reset.
    int RequestCount(std::string_view name) const;
    void ResetRequestCounts();
    // The resolver handed to REALPluginMain; it serves the current host.
    static hostabi::HostResolver Resolver();

    // --- Loading ---------------------------------------------------------------------------------------
    // Loads a fresh instance of the library at `path` and calls its REALPluginMain with the resolver.
    LoadResult Load(const std::string& path);
    LoadResult LoadPlugin(std::string_view name) { return Load(PluginPath(name)); }
    // The libraries loaded by this host, in load order.
    const std::vector<std::unique_ptr<PluginLibrary>>& libraries() const { return libraries_; }

    // --- Registrations ---------------------------------------------------------------------------------
    const std::vector<std::int32_t>& RegisteredVersions() const { return versions_; }
    const std::vector<RegisteredMethod>& Methods() const { return methods_; }
    const std::vector<RegisteredClass>& ClassExtensions() const { return classes_; }
    const std::vector<RegistrationEvent>& RegistrationLog() const { return registrationLog_; }
    // The global method registered with exactly this declaration text (the last one, if several).
    const RegisteredMethod* FindMethod(std::string_view declaration) const;
    const RegisteredMethod* FindClassMethod(std::string_view className, std::string_view declaration) const;

    // --- Calls -----------------------------------------------------------------------------------------
    // Calls the global method with this declaration: checks the arguments against it, fills omitted
    // trailing ones from their defaults, reads the result by the declared type and reports what the
    // plug-in did wrong. A string result is held by the test.
    CallResult Call(std::string_view declaration, std::vector<Arg> args = {}, Expect expect = {});
    CallResult Call(const RegisteredMethod& method, std::vector<Arg> args = {}, Expect expect = {});
    // Calls a method of a class extension on `instance`, which the method receives first.
    CallResult CallMethod(std::string_view className, Arg instance, std::string_view declaration,
                          std::vector<Arg> args = {}, Expect expect = {});

    // --- Strings and objects ---------------------------------------------------------------------------
    // A new string with a copy of `bytes`, held by the test.
    hostabi::HostString* NewString(std::string_view bytes, std::uint32_t encoding = hostabi::TextEncodingNone);
    // The text of a live string as the host laid it out (empty for nil or a dead string).
    std::string Bytes(const hostabi::HostString* string) const;
    std::uint32_t EncodingOf(const hostabi::HostString* string) const;  // TextEncodingNone for nil or dead
    int RefCount(const void* object) const;                         // 0 for a dead or unknown object
    bool IsLive(const void* object) const;
    std::size_t LiveObjectCount() const;
    std::string DescribeLiveObjects() const;  // one line per live object
    // The engine behind REALConvertString.
    static std::optional<std::string> Convert(std::string_view bytes, std::uint32_t from, std::uint32_t to) {
        return ConvertText(bytes, from, to);
    }
    // Drops one of the test's references to `object`.
    void Release(const void* object);
    void ReleaseTestReferences();

    // Violations seen outside any call (while loading, for instance) and not yet taken.
    std::vector<std::string> TakeViolations();

  private:
    struct ObjectState {
        std::uint64_t serial;
        std::int32_t references;
    };
    using Snapshot = std::map<const void*, ObjectState>;

    // Resolver and services (resolver.cpp, which serves the registrations too, and string_services.cpp); plain
    // functions with the signatures of hostabi::service.
    static void* ResolveService(const char* name);
    static void ServeRegisterPluginVersion(std::int32_t version);
    static void ServePluginRegisterMethod(hostabi::MethodDefinition* definition);
    static void ServePluginRegisterClassExtension(hostabi::ClassDefinition* definition);
    static double ServeREALGetRBVersion();
    static void ServeREALLockObject(void* object);
    static void ServeREALUnlockObject(void* object);
    static hostabi::HostString* ServeREALBuildString(const void* bytes, std::int32_t length);
    static void ServeREALUnlockString(hostabi::HostString* string);
    static std::uint32_t ServeREALGetStringEncoding(hostabi::HostString* string);
    static hostabi::HostString* ServeREALConvertString(hostabi::HostString* string, std::uint32_t encoding);
    static void ServeREALSetStringEncoding(hostabi::HostString* string, std::uint32_t encoding);

    bool Serves(std::string_view service) const;
    bool ExpectsLegacyTables() const;
    void Violation(std::string message);  // callers hold mutex_
    void RecordMethod(const void* record, void* function, void* secondEntry, const char* declaration,
                      std::optional<std::uint32_t> flags, RegisteredMethod& method);
    hostabi::HostString* AddString(std::string_view bytes, std::uint32_t encoding);  // callers hold mutex_
    void DropReference(HostObject& object);                                      // callers hold mutex_
    // The live object or string a service was handed, or null after reporting the pointer as bad.
    HostObject* LiveObjectFor(const char* service, const void* handle);    // callers hold mutex_
    StringObject* LiveStringFor(const char* service, const void* handle);  // callers hold mutex_
    void HoldForTest(const HostObject& object);                                  // callers hold mutex_
    Snapshot TakeSnapshot() const;
    void CheckAfterCall(const Snapshot& before, std::uint64_t lastSerialBefore, const void* result);
    CallResult Invoke(const RegisteredMethod& method, const Arg* instance, std::vector<Arg> args, Expect expect);

    static SimHost* current_;

    SimHost* previous_;  // the host that was current before this one, current again after it
    Options options_;
    mutable std::mutex mutex_;
    ObjectRegistry objects_;
    // The test's references, by address; the serial tells the object from a later one at the same address.
    struct TestHold {
        std::uint64_t serial;
        int count;
    };
    std::map<const void*, TestHold> testReferences_;
    std::vector<std::string> violations_;

    ResolverMode resolverMode_ = ResolverMode::AllServices;
    std::set<std::string, std::less<>> withheld_;
    std::optional<double> hostVersion_ = 7.0;
    std::map<std::string, int, std::less<>> requestCounts_;

    std::vector<std::unique_ptr<PluginLibrary>> libraries_;
    std::vector<std::int32_t> versions_;
    std::vector<RegisteredMethod> methods_;
    std::vector<RegisteredClass> classes_;
    std::vector<RegistrationEvent> registrationLog_;
};

}  // namespace testhost
