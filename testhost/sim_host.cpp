// SimHost's life, its controls and the test's view of its objects.
#include "testhost/sim_host.h"

#include <algorithm>
#include <utility>

#include "testhost/call_thunk.h"
#include "testhost/host_services.h"

namespace testhost {

constinit SimHost* SimHost::current_ = nullptr;

SimHost::SimHost(Options options) : previous_(current_), options_(options) { current_ = this; }

SimHost::~SimHost() {
    if (current_ == this) current_ = previous_;
}

void SimHost::Withhold(std::string_view service) {
    std::lock_guard lock(mutex_);
    controls_.Withhold(service);
}

void SimHost::Provide(std::string_view service) {
    std::lock_guard lock(mutex_);
    controls_.Provide(service);
}

void SimHost::FailService(std::string_view service, int nth) {
    std::lock_guard lock(mutex_);
    controls_.Fail(service, nth);
}

void SimHost::StopFailing(std::string_view service) {
    std::lock_guard lock(mutex_);
    controls_.StopFailing(service);
}

int SimHost::ServiceCalls(std::string_view service) const {
    std::lock_guard lock(mutex_);
    return controls_.Calls(service);
}

void SimHost::SetNewPictureForm(const PictureSpec& form) {
    std::lock_guard lock(mutex_);
    newPictureForm_ = form;
}

void SimHost::SetHostVersion(std::optional<double> version) {
    std::lock_guard lock(mutex_);
    hostVersion_ = version;
}

void SimHost::SetResolverMode(ResolverMode mode) {
    std::lock_guard lock(mutex_);
    resolverMode_ = mode;
}

int SimHost::RequestCount(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return controls_.Requests(name);
}

void SimHost::ResetRequestCounts() {
    std::lock_guard lock(mutex_);
    controls_.ResetRequests();
}

hostabi::HostResolver SimHost::Resolver() { return &HostServices::Resolve; }

bool SimHost::Serves(std::string_view service) const {
    switch (resolverMode_) {
        case ResolverMode::NoServices: return false;
        case ResolverMode::OnlyRegisterPluginVersion: return service == "RegisterPluginVersion";
        case ResolverMode::AllServices: break;
    }
    if (controls_.IsWithheld(service)) return false;
    return service != "REALGetRBVersion" || hostVersion_.has_value();
}

// The form of class-extension tables follows the version the host tells: below 5.9, or no version at
// all, means 12-byte records. NaN compares false and so means 16-byte records, like 5.9 and above.
bool SimHost::ExpectsLegacyTables() const {
    constexpr double kFirstVersionWithMethodFlags = 5.9;
    return !Serves("REALGetRBVersion") || *hostVersion_ < kFirstVersionWithMethodFlags;
}

void SimHost::Violation(std::string message) { violations_.push_back(std::move(message)); }

LoadResult SimHost::Load(const std::string& path) {
    LoadResult result;
    std::string error;
    std::unique_ptr<PluginLibrary> library = PluginLibrary::Load(path, &error);
    if (library == nullptr) {
        result.report = error;
        return result;
    }
    Snapshot before;
    std::uint64_t lastSerial = 0;
    std::size_t mark = 0;
    {
        std::lock_guard lock(mutex_);
        before = TakeSnapshot();
        lastSerial = objects_.lastSerial();
        mark = violations_.size();
    }
    const std::uintptr_t resolver = reinterpret_cast<std::uintptr_t>(Resolver());
    CallWithWords(reinterpret_cast<const void*>(library->entry()), &resolver, 1);
    std::lock_guard lock(mutex_);
    CheckAfterCall(before, lastSerial, nullptr);
    for (std::size_t i = mark; i < violations_.size(); ++i) result.report += violations_[i] + "\n";
    violations_.resize(mark);
    result.loaded = true;
    result.clean = result.report.empty();
    result.library = library.get();
    libraries_.push_back(std::move(library));
    return result;
}

const RegisteredMethod* SimHost::FindMethod(std::string_view declaration) const {
    for (auto method = methods_.rbegin(); method != methods_.rend(); ++method) {
        if (method->declaration == declaration) return &*method;
    }
    return nullptr;
}

const RegisteredMethod* SimHost::FindClassMethod(std::string_view className, std::string_view declaration) const {
    for (auto extension = classes_.rbegin(); extension != classes_.rend(); ++extension) {
        if (extension->className != className) continue;
        for (const RegisteredMethod& method : extension->methods) {
            if (method.declaration == declaration) return &method;
        }
    }
    return nullptr;
}

hostabi::HostString* SimHost::NewString(std::string_view bytes, std::uint32_t encoding) {
    std::lock_guard lock(mutex_);
    hostabi::HostString* string = AddString(bytes, encoding);
    if (string != nullptr) HoldForTest(*objects_.Find(string));
    return string;
}

hostabi::HostString* SimHost::AddString(std::string_view bytes, std::uint32_t encoding) {
    auto string = std::make_unique<StringObject>(bytes, encoding, options_.guardPages);
    hostabi::HostString* record = string->record();
    return Adopt(std::move(string)) != nullptr ? record : nullptr;
}

HostObject* SimHost::Adopt(std::unique_ptr<HostObject> object) {
    return object->valid() ? objects_.Add(std::move(object)) : nullptr;
}

void SimHost::HoldForTest(const HostObject& object) {
    TestHold& hold = testReferences_[object.handle()];
    if (hold.serial != object.serial) hold = {object.serial, 0};
    ++hold.count;
}

void SimHost::DropReference(HostObject& object) {
    if (--object.references > 0) return;
    std::vector<std::string> problems;
    object.CheckBeforeFree(problems);
    for (std::string& problem : problems) Violation(std::move(problem));
    // A graphics object gives back the reference it holds to its picture.
    HostObject* picture = nullptr;
    if (object.kind() == ObjectKind::Graphics) picture = &static_cast<GraphicsObject&>(object).picture();
    objects_.Remove(object.handle());
    if (picture != nullptr) DropReference(*picture);
}

std::string SimHost::Bytes(const hostabi::HostString* string) const {
    std::lock_guard lock(mutex_);
    const StringObject* object = objects_.FindString(string);
    return object != nullptr ? std::string(object->text()) : std::string();
}

std::uint32_t SimHost::EncodingOf(const hostabi::HostString* string) const {
    std::lock_guard lock(mutex_);
    const StringObject* object = objects_.FindString(string);
    return object != nullptr ? object->encoding : hostabi::TextEncodingNone;
}

int SimHost::RefCount(const void* object) const {
    std::lock_guard lock(mutex_);
    const HostObject* found = objects_.Find(object);
    return found != nullptr ? found->references : 0;
}

bool SimHost::IsLive(const void* object) const {
    std::lock_guard lock(mutex_);
    return objects_.Find(object) != nullptr;
}

std::size_t SimHost::LiveObjectCount() const {
    std::lock_guard lock(mutex_);
    return objects_.size();
}

std::string SimHost::DescribeLiveObjects() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::uint64_t, std::string>> lines;
    objects_.ForEach([&](const HostObject& object) { lines.emplace_back(object.serial, object.Describe()); });
    std::sort(lines.begin(), lines.end());
    std::string description;
    for (const auto& [serial, line] : lines) description += line + "\n";
    return description;
}

void SimHost::Release(const void* object) {
    std::lock_guard lock(mutex_);
    const auto held = testReferences_.find(object);
    HostObject* found = objects_.Find(object);
    if (held == testReferences_.end() || found == nullptr || found->serial != held->second.serial) {
        Violation("the test released an object it does not hold: " +
                  (found != nullptr ? found->Describe() : std::string("a dead or unknown address")));
        return;
    }
    if (--held->second.count == 0) testReferences_.erase(held);
    DropReference(*found);
}

void SimHost::ReleaseTestReferences() {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, hold] : testReferences_) {
        // An object the plug-in over-released is gone already (the call reported it), and another may
        // live at its address now.
        for (int i = 0; i < hold.count; ++i) {
            HostObject* object = objects_.Find(handle);
            if (object == nullptr || object->serial != hold.serial) break;
            DropReference(*object);
        }
    }
    testReferences_.clear();
}

std::vector<std::string> SimHost::TakeViolations() {
    std::lock_guard lock(mutex_);
    return std::exchange(violations_, {});
}

}  // namespace testhost
