// SimHost plays the host application for tests, benchmarks and qzrhost: it loads built plug-ins, serves
// the host services by name, records every registration and calls registered methods by their
// declaration, checking the plug-in's behaviour at every step.
//
// One SimHost is current at a time (the one constructed last and not yet destroyed; destroying it makes
// the one before current again): the resolver and the services are plain functions, as the host's are,
// and reach it through a process-wide pointer. Services called while no host is current answer zero.
//
// A host serves the thread that made it, as the plug-ins start no threads: its state takes no lock. A
// service called from another thread does nothing, answers zero and is reported as a violation of the
// next call (or by TakeViolations).
//
// Calls from several threads at once go through one host per thread: a host made with ThreadHostOf
// serves only the thread that makes it, in place of the current host, and calls the libraries that
// another host loaded (which must outlive it) on objects of its own, with its own controls and checks.
// A plug-in resolves a service once for every thread, and each resolved service serves the host of the
// thread that calls it.
//
//   std::thread worker([&] {
//       testhost::SimHost own(testhost::ThreadHostOf{host});
//       own.Call("StrCompBytesQZR(a as string, b as string) as integer", {own.NewString("a"), nullptr});
//   });
//
//   testhost::SimHost host;
//   host.LoadPlugin("TextToolsPlugin");
//   hostabi::HostString* a = host.NewString("abc", hostabi::TextEncodingUTF8);
//   testhost::CallResult r = host.Call("StrCompBytesQZR(a as string, b as string) as integer", {a, nullptr});
//   EXPECT_TRUE(r.clean) << r.report;  // then r.integer, r.boolean, r.string or r.object
//
// Objects made by NewString, NewPicture, NewMemoryBlock and NewIntegerArray, and objects returned by
// calls, are held by the test: Release drops one such reference, ReleaseTestReferences all of them (a
// fixture's TearDown), after which LiveObjectCount() is 0 unless something leaked.
//
// After every call the host checks that each reference and description lock the plug-in took was given
// back, that the only new live object is the result, and that no canary or guard byte of a string,
// picture or memory block changed; an object freed during the call gets the same checks as it goes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/abi.h"
#include "testhost/call_types.h"
#include "testhost/declaration.h"
#include "testhost/services/host_services.h"
#include "testhost/memory_objects.h"
#include "testhost/objects.h"
#include "testhost/pictures.h"
#include "testhost/plugin_library.h"
#include "testhost/registrations.h"
#include "testhost/services/service_controls.h"
#include "testhost/services/service_time.h"
#include "testhost/text_encoding.h"

namespace testhost {

// Names the host whose libraries a thread's own host calls.
struct ThreadHostOf {
    const SimHost& loader;
};

class SimHost {
  public:
    explicit SimHost(Options options = {});
    // A host for the calling thread alone, with what `of.loader` has loaded and registered so far.
    explicit SimHost(ThreadHostOf of, Options options = {});
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // --- What the host offers ---------------------------------------------------------------------------
    // A withheld service is answered with null by the resolver until it is provided again; a plug-in
    // that resolved it earlier gets the service's zero from it (nothing done), as from an absent one.
    void Withhold(std::string_view service);
    void Provide(std::string_view service);
    // Makes a service answer like a failure on every call from now on (nth == 0) or on its nth call from
    // now only: null, false or 0, with nothing done (REALUnlockObject then releases nothing,
    // unlockPictureDescription ends no lock). Every service that a plug-in calls can be made to fail.
    void FailService(std::string_view service, int nth = 0);
    void StopFailing(std::string_view service);
    // How often a plug-in called a service since the host was made (a failed call counts).
    int ServiceCalls(std::string_view service) const;
    // What newPicture makes beyond the size and depth it is asked for: description kind, handle, bits,
    // padding and readable properties as in `form` (its width, height and depth are not used). With
    // `depth`, newPicture makes pictures of that depth whatever depth it is asked for, as a host that
    // does not honour the request would.
    void SetNewPictureForm(const PictureSpec& form, std::optional<std::int32_t> depth = std::nullopt);
    // What a memory block answers when a plug-in asks its "Size" (memory_objects.h): its size unless told
    // otherwise, for every block from now on.
    void SetBlockSizeAnswer(const BlockSizeAnswer& answer) { blockSizeAnswer_ = answer; }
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
    // plug-in did wrong. A string or picture result is held by the test.
    CallResult Call(std::string_view declaration, std::vector<Arg> args = {}, Expect expect = {});
    CallResult Call(const RegisteredMethod& method, std::vector<Arg> args = {}, Expect expect = {});
    // Calls a method of a class extension on `instance`, which the method receives first.
    CallResult CallMethod(std::string_view className, Arg instance, std::string_view declaration,
                          std::vector<Arg> args = {}, Expect expect = {});
    // The words that Call would pass to `method` (instance first, omitted defaults filled in), for a
    // caller that calls the function itself, unchecked, as compiled host code does (the timing command).
    // Nothing when the call would be refused, with `refusal` saying why.
    std::optional<std::vector<std::uintptr_t>> PrepareCall(const RegisteredMethod& method, const Arg* instance,
                                                           const std::vector<Arg>& args, std::string* refusal) const;

    // --- Strings ---------------------------------------------------------------------------------------
    // A new string with a copy of `bytes`, held by the test.
    hostabi::HostString* NewString(std::string_view bytes, std::uint32_t encoding = hostabi::TextEncodingNone);
    // The text of a live string as the host laid it out (empty for nil or a dead string).
    std::string Bytes(const hostabi::HostString* string) const;
    // The same without a copy, valid while the string lives: for texts of up to INT32_MAX bytes.
    std::string_view TextView(const hostabi::HostString* string) const;
    std::uint32_t EncodingOf(const hostabi::HostString* string) const;  // TextEncodingNone for nil or dead
    // The engine behind REALConvertString.
    static std::optional<std::string> Convert(std::string_view bytes, std::uint32_t from, std::uint32_t to) {
        return ConvertText(bytes, from, to);
    }

    // --- Pictures, memory blocks and integer arrays (test_objects.cpp) ------------------------------------
    // A new picture held by the test, white unless `colors` gives every pixel (row by row, pictures.h
    // says how each depth holds a colour); null for an impossible spec or a wrong number of colours.
    void* NewPicture(const PictureSpec& spec, const std::vector<std::uint32_t>& colors = {});
    // Every pixel of a live picture, row by row, as its depth holds it (empty for a dead one).
    std::vector<std::uint32_t> Pixels(const void* picture) const;
    // The geometry of a live picture's pixel memory (width 0 for a dead one).
    PictureGeometry GeometryOf(const void* picture) const;
    int DescriptionLocks(const void* picture) const;  // 0 for a dead picture
    // A new memory block holding a copy of `bytes`, held by the test.
    void* NewMemoryBlock(std::string_view bytes);
    std::string MemoryBlockBytes(const void* block) const;  // empty for a dead block
    // A new integer array, held by the test; how often each element was read (empty for a dead array).
    void* NewIntegerArray(std::vector<std::int32_t> values);
    std::vector<int> ElementReads(const void* array) const;

    // --- Every object ----------------------------------------------------------------------------------
    int RefCount(const void* object) const;  // 0 for a dead or unknown object
    bool IsLive(const void* object) const;
    std::size_t LiveObjectCount() const;
    std::string DescribeLiveObjects() const;  // one line per live object
    // Drops one of the test's references to `object`.
    void Release(const void* object);
    void ReleaseTestReferences();

    // Violations seen outside any call (while loading, for instance) and not yet taken.
    std::vector<std::string> TakeViolations();

    // --- The host's own time (service_time.h) --------------------------------------------------------------
    // While on (off when the host is made), the services add up the time they take: the share of a call
    // that is the host's and not the plug-in's. What they do is the same either way.
    void MeasureServiceTime(bool on);
    // The time measured since the last take, and the calls it covers; both start again from zero.
    ServiceTime TakeServiceTime();

  private:
    friend struct HostServices;  // the services a plug-in calls (host_services.h)
    friend class ServiceTimer;

    struct ObjectState {
        std::uint64_t serial;
        std::int32_t references;
        int locks;
    };
    using Snapshot = std::map<const void*, ObjectState>;

    bool Serves(std::string_view service) const;
    bool ExpectsLegacyTables() const;
    void Violation(std::string message);
    // Turns the services refused to other threads since the last time into a violation.
    void ReportForeignCalls();
    // Registers a new object; null if it is not valid (its memory was refused).
    HostObject* Adopt(std::unique_ptr<HostObject> object) {
        return object->valid() ? objects_.Add(std::move(object)) : nullptr;
    }
    hostabi::HostString* AddString(std::string_view bytes, std::uint32_t encoding);
    void DropReference(HostObject& object);
    // The live object of type T a service was handed, or null after reporting the pointer as bad.
    template <typename T>
    T* LiveFor(const char* service, const void* handle);
    HostObject* LiveObjectFor(const char* service, const void* handle);  // of any kind
    // Reports `handle`, given to `service`, as not a live object of the kind named (null for any kind).
    void ReportNotLive(const char* service, const void* handle, const char* kind);
    void HoldForTest(const HostObject& object);

    // A call's steps (calls.cpp, call_arguments.cpp, call_results.cpp, call_checks.cpp).
    CallResult Invoke(const RegisteredMethod& method, const Arg* instance, std::vector<Arg> args, Expect expect);
    std::string PackArguments(const Declaration& declaration, const Arg* instance, const std::vector<Arg>& args,
                              std::vector<std::uintptr_t>& words) const;
    const void* DecodeResult(const Declaration& declaration, const Expect& expect, CallResult& result);
    Snapshot TakeSnapshot() const;
    void CheckAfterCall(const Snapshot& before, std::uint64_t lastSerialBefore, const void* result);

    static std::atomic<SimHost*> current_;
    // The host of the calling thread (ThreadHostOf), served before the current one.
    static thread_local SimHost* threadHost_;
    // How many such hosts are alive. While there are none, services skip reading threadHost_: in the
    // Windows build a thread_local is emulated (a library call per read), which under Wine cost some
    // 7 ns in each service call, outside the time the host measures as its own.
    static std::atomic<int> threadHosts_;

    SimHost* previous_;        // the host that was current before this one, current again after it
    bool ownsThread_ = false;  // a thread's own host: previous_ is the thread's host before it
    Options options_;
    std::uintptr_t thread_;  // the thread served (os::CurrentThread)
    bool measureServiceTime_ = false;
    std::uint64_t serviceTicks_ = 0;
    std::uint64_t measuredServiceCalls_ = 0;
    std::uint64_t readingTicks_ = 0;    // taken off every measured call (service_time.h)
    std::atomic<int> foreignCalls_{0};  // services called from other threads, not yet reported
    ObjectRegistry objects_;
    // The test's references, by address; the serial tells the object from a later one at the same address.
    struct TestHold {
        std::uint64_t serial;
        int count;
    };
    std::map<const void*, TestHold> testReferences_;
    std::vector<std::string> violations_;

    ResolverMode resolverMode_ = ResolverMode::AllServices;
    ServiceControls controls_;
    PictureSpec newPictureForm_;
    std::optional<std::int32_t> newPictureDepth_;
    std::optional<double> hostVersion_ = 7.0;
    BlockSizeAnswer blockSizeAnswer_;
    // The events of the checked call under way, or null (RecordLockEvent).
    std::vector<LockEvent>* lockEvents_ = nullptr;
    void RecordLockEvent(LockEvent::Kind kind, const void* object) {
        if (lockEvents_ != nullptr) lockEvents_->push_back({kind, object});
    }

    std::vector<std::unique_ptr<PluginLibrary>> libraries_;
    // Texts in the libraries' images that a service read before: their first byte, and how many bytes
    // from it were found readable (HostServices::ReadCallText).
    std::map<const char*, std::size_t> readableImageTexts_;
    std::vector<std::int32_t> versions_;
    std::vector<RegisteredMethod> methods_;
    std::vector<RegisteredClass> classes_;
    std::vector<RegistrationEvent> registrationLog_;
};

template <typename T>
T* SimHost::LiveFor(const char* service, const void* handle) {
    T* found = objects_.FindKind<T>(handle);
    if (found == nullptr) ReportNotLive(service, handle, ObjectKindName(T::kKind));
    return found;
}

// Measures one service call on `host` while it measures the time of its services, from construction to
// destruction; nothing otherwise.
class ServiceTimer {
  public:
    explicit ServiceTimer(SimHost& host)
        : host_(host.measureServiceTime_ ? &host : nullptr), start_(host_ != nullptr ? ServiceTicks() : 0) {}
    ~ServiceTimer() {
        if (host_ == nullptr) return;
        const std::uint64_t ticks = ServiceTicks() - start_;
        host_->serviceTicks_ += ticks - std::min(ticks, host_->readingTicks_);
        ++host_->measuredServiceCalls_;
    }
    ServiceTimer(const ServiceTimer&) = delete;
    ServiceTimer& operator=(const ServiceTimer&) = delete;

  private:
    SimHost* host_;
    std::uint64_t start_;
};

inline bool HostServices::Fails(SimHost& host, Service service) { return host.controls_.CountCall(service); }

inline SimHost* HostServices::Current() {
    // A thread's own host counts itself before it sets threadHost_ on that same thread.
    if (SimHost::threadHosts_.load(std::memory_order_relaxed) != 0) {
        if (SimHost* own = SimHost::threadHost_) return own;
    }
    SimHost* host = SimHost::current_.load(std::memory_order_relaxed);
    if (host == nullptr || host->thread_ == os::CurrentThread()) return host;
    host->foreignCalls_.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

}  // namespace testhost
