/*
 * Turns service names into indexes and keeps the switches and counters a test sets for each index.
 * The changes to the controls end in Recount, which folds them into `anyControl_`, so that
 * CountCall can skip IsControlled while nothing is set. A name outside kServiceNames changes no
 * control and has no calls, but requests are kept by plain name and so count such names too.
 */
#include "testhost/services/service_controls.h"

#include <algorithm>

namespace testhost {

std::optional<Service> ServiceNamed(std::string_view name) {
    const auto found = std::find(kServiceNames.begin(), kServiceNames.end(), name);
    if (found == kServiceNames.end()) return std::nullopt;
    return static_cast<Service>(found - kServiceNames.begin());
}

void ServiceControls::Set(Flags& flags, std::string_view service, bool on) {
    const std::optional<Service> known = ServiceNamed(service);
    if (!known) return;
    flags.set(static_cast<std::size_t>(*known), on);
    Recount();
}

bool ServiceControls::IsWithheld(std::string_view service) const {
    const std::optional<Service> known = ServiceNamed(service);
    return known && withheld_.test(static_cast<std::size_t>(*known));
}

void ServiceControls::Fail(std::string_view service, int nth) {
    const std::optional<Service> known = ServiceNamed(service);
    if (!known) return;
    const auto index = static_cast<std::size_t>(*known);
    if (nth <= 0) {
        failingAlways_.set(index);
    } else {
        // CountCall increments before it compares, so after 5 calls Fail(service, 2) stores 7 and
        // the second call from now fails. A later Fail with a positive number replaces this one.
        failingCall_[index] = calls_[index] + nth;
    }
    Recount();
}

void ServiceControls::StopFailing(std::string_view service) {
    const std::optional<Service> known = ServiceNamed(service);
    if (!known) return;
    const auto index = static_cast<std::size_t>(*known);
    failingAlways_.reset(index);
    failingCall_[index] = 0;
    Recount();
}

bool ServiceControls::IsControlled(std::size_t index, std::int64_t call) const {
    // Call numbers start at 1, so a stored 0 never matches. A number already passed no longer
    // matches either, but keeps `anyControl_` set until StopFailing clears it.
    return withheld_.test(index) || failingAlways_.test(index) || failingCall_[index] == call;
}

void ServiceControls::Recount() {
    anyControl_ = withheld_.any() || failingAlways_.any() ||
                  std::any_of(failingCall_.begin(), failingCall_.end(), [](std::int64_t call) { return call != 0; });
}

int ServiceControls::Calls(std::string_view service) const {
    const std::optional<Service> known = ServiceNamed(service);
    return known ? static_cast<int>(calls_[static_cast<std::size_t>(*known)]) : 0;
}

int ServiceControls::Requests(std::string_view name) const {
    const auto found = requests_.find(name);
    return found != requests_.end() ? found->second : 0;
}

}  // namespace testhost
