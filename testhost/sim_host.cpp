// SimHost's life, its controls, loading libraries and finding what they registered.
#include "testhost/sim_host.h"

#include <algorithm>
#include <utility>

#include "testhost/call_thunk.h"
#include "testhost/services/host_services.h"

namespace testhost {

// `current_` is one host seen by all threads, `threadHost_` a separate one for each thread, and
// `threadHosts_` the number of thread hosts alive. Constant initialization means that they hold
// their values before any constructor runs.
constinit std::atomic<SimHost*> SimHost::current_ = nullptr;
constinit thread_local SimHost* SimHost::threadHost_ = nullptr;
constinit std::atomic<int> SimHost::threadHosts_ = 0;

// Hosts nest: the one current until now is remembered in `previous_` before this one takes its
// place, and the destructor puts it back.
SimHost::SimHost(Options options) : previous_(current_.load()), options_(options), thread_(os::CurrentThread()) {
    current_ = this;
}

// The registrations are copies; the records and functions they point to stay in the loader's libraries.
SimHost::SimHost(ThreadHostOf of, Options options)
    : previous_(threadHost_),
      ownsThread_(true),
      options_(options),
      thread_(os::CurrentThread()),
      hostVersion_(of.loader.hostVersion_),
      versions_(of.loader.versions_),
      methods_(of.loader.methods_),
      classes_(of.loader.classes_) {
    threadHosts_.fetch_add(1, std::memory_order_relaxed);
    threadHost_ = this;
}

// Undoes what the matching constructor did. The previous host returns only if this one is still
// the current one, so ending an outer host first does not displace an inner one. A thread host has
// to end on the thread that made it, because another thread sees its own `threadHost_`.
SimHost::~SimHost() {
    if (ownsThread_) {
        if (threadHost_ == this) threadHost_ = previous_;
        threadHosts_.fetch_sub(1, std::memory_order_relaxed);
    } else if (current_ == this) {
        current_ = previous_;
    }
}

void SimHost::Withhold(std::string_view service) { controls_.Withhold(service); }

void SimHost::Provide(std::string_view service) { controls_.Provide(service); }

void SimHost::FailService(std::string_view service, int nth) { controls_.Fail(service, nth); }

void SimHost::StopFailing(std::string_view service) { controls_.StopFailing(service); }

int SimHost::ServiceCalls(std::string_view service) const { return controls_.Calls(service); }

void SimHost::SetNewPictureForm(const PictureSpec& form, std::optional<std::int32_t> depth) {
    newPictureForm_ = form;
    newPictureDepth_ = depth;
}

void SimHost::SetHostVersion(std::optional<double> version) { hostVersion_ = version; }

void SimHost::SetResolverMode(ResolverMode mode) { resolverMode_ = mode; }

int SimHost::RequestCount(std::string_view name) const { return controls_.Requests(name); }

void SimHost::ResetRequestCounts() { controls_.ResetRequests(); }

hostabi::HostResolver SimHost::Resolver() { return &HostServices::Resolve; }

// The mode decides first: in the two restricted modes the controls and the host version are not
// looked at. Names the host does not offer pass as served in the full mode; Resolve sorts them
// out.
bool SimHost::Serves(std::string_view service) const {
    switch (resolverMode_) {
        case ResolverMode::NoServices: return false;
        case ResolverMode::OnlyRegisterPluginVersion: return service == "RegisterPluginVersion";
        case ResolverMode::AllServices: break;
    }
    if (controls_.IsWithheld(service)) return false;
    // A host without a version behaves like one that lacks this service.
    return service != "REALGetRBVersion" || hostVersion_.has_value();
}

// The form of class-extension tables follows the version the host tells: below 5.9, or no version at
// all, means 12-byte records. NaN compares false and so means 16-byte records, like 5.9 and above.
bool SimHost::ExpectsLegacyTables() const {
    constexpr double kFirstVersionWithMethodFlags = 5.9;
    // Serves is true for this name only when `hostVersion_` has a value, so the order of the two
    // tests keeps the dereference valid. A version of 5.5 gives legacy tables, 5.9 does not.
    return !Serves("REALGetRBVersion") || *hostVersion_ < kFirstVersionWithMethodFlags;
}

void SimHost::Violation(std::string message) { violations_.push_back(std::move(message)); }

void SimHost::ReportForeignCalls() {
    // Read and cleared in one atomic step, so a call counted by another thread meanwhile is
    // neither lost nor reported twice.
    const int calls = foreignCalls_.exchange(0, std::memory_order_relaxed);
    if (calls == 0) return;
    Violation(Counted(calls, "service call") + " from a thread other than the host's, refused: plug-ins start no " +
              "threads, and the host serves the thread that made it");
}

// Loads a library, runs its entry with the resolver and gathers what went wrong. A library that
// breaks rules still counts as loaded and is kept; only `clean` tells the difference. When it
// cannot be loaded at all, the report is the loader's error.
LoadResult SimHost::Load(const std::string& path) {
    LoadResult result;
    std::string error;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(path, &error);
    if (library == nullptr) {
        result.report = error;
        return result;
    }
    const Snapshot before = TakeSnapshot();
    const std::uint64_t lastSerial = objects_.lastSerial();
    // The state is taken before the entry runs, so that the check afterwards can set what the
    // plug-in did apart from what was there already.
    const std::size_t mark = violations_.size();
    const std::uintptr_t resolver = reinterpret_cast<std::uintptr_t>(Resolver());
    // The entry gets a single argument word, the resolver's address, through which the plug-in
    // asks for its services and registers.
    CallWithWords(reinterpret_cast<const void*>(library->entry()), &resolver, 1);
    // Comes before the violations are collected, so that refused calls made during loading land in
    // this report.
    ReportForeignCalls();
    CheckAfterCall(before, lastSerial, nullptr);
    for (std::size_t i = mark; i < violations_.size(); ++i) result.report += violations_[i] + "\n";
    // Violations from loading move into the report and leave the host's list: with 2 before and 5
    // after, three go to the report and the first 2 stay for TakeViolations.
    violations_.resize(mark);
    result.loaded = true;
    result.clean = result.report.empty();
    // Taken before the move. The host owns the library, so this plain pointer must not outlive it.
    result.library = library.get();
    libraries_.push_back(std::move(library));
    return result;
}

// Searches from the newest registration back, so a repeated declaration finds the latest. The text
// has to match exactly. The result points into `methods_`, and a later registration may move its
// elements.
const RegisteredMethod* SimHost::FindMethod(std::string_view declaration) const {
    for (auto method = methods_.rbegin(); method != methods_.rend(); ++method) {
        if (method->declaration == declaration) return &*method;
    }
    return nullptr;
}

// Newer extensions of a class hide older ones method by method: if the newest lacks the
// declaration, the search goes on to earlier ones. Within one extension the first match wins.
const RegisteredMethod* SimHost::FindClassMethod(std::string_view className, std::string_view declaration) const {
    for (auto extension = classes_.rbegin(); extension != classes_.rend(); ++extension) {
        if (extension->className != className) continue;
        for (const RegisteredMethod& method : extension->methods) {
            if (method.declaration == declaration) return &method;
        }
    }
    return nullptr;
}

void SimHost::MeasureServiceTime(bool on) {
    if (on) {
        // Both measured before the first timed service, so that neither lands inside one.
        SecondsPerServiceTick();
        readingTicks_ = EmptyMeasurementTicks() / 2;  // see service_time.h
    }
    measureServiceTime_ = on;
}

// Returns the total since the last take and starts again from zero, so each benchmark reads only
// its own share.
ServiceTime SimHost::TakeServiceTime() {
    const ServiceTime time{static_cast<double>(serviceTicks_) * SecondsPerServiceTick(), measuredServiceCalls_};
    serviceTicks_ = 0;
    measuredServiceCalls_ = 0;
    return time;
}

std::vector<std::string> SimHost::TakeViolations() {
    // Adds refused calls from other threads first, so that they are part of the list handed out;
    // the host's own list is empty afterwards.
    ReportForeignCalls();
    return std::exchange(violations_, {});
}

}  // namespace testhost
