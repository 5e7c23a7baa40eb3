/*
 * Keeps call counts per service and decides from them which calls a test has made fail. Fail turns
 * a position relative to now into an absolute call number, and CountCall compares that number with
 * the count it advances.
 */
#include "testhost/service_controls.h"

namespace testhost {

void ServiceControls::Provide(std::string_view service) {
    if (auto found = withheld_.find(service); found != withheld_.end()) withheld_.erase(found);
}

void ServiceControls::Fail(std::string_view service, int nth) {
    if (nth <= 0) {
        failingAlways_.emplace(service);
    } else {
        // With 3 calls counted so far and nth 2 this stores 5, so the second call from now fails;
        // a second request for the same service replaces the first.
        failingCall_[std::string(service)] = Calls(service) + nth;
    }
}

void ServiceControls::StopFailing(std::string_view service) {
    if (auto found = failingAlways_.find(service); found != failingAlways_.end()) failingAlways_.erase(found);
    if (auto found = failingCall_.find(service); found != failingCall_.end()) failingCall_.erase(found);
}

bool ServiceControls::CountCall(std::string_view service) {
    auto counted = calls_.find(service);
    if (counted == calls_.end()) counted = calls_.emplace(std::string(service), 0).first;
    const int call = ++counted->second;
    if (failingAlways_.count(service) != 0) return true;
    const auto once = failingCall_.find(service);
    return once != failingCall_.end() && once->second == call;
}

int ServiceControls::CountIn(const Counts& counts, std::string_view name) {
    const auto found = counts.find(name);
    return found != counts.end() ? found->second : 0;
}

}  // namespace testhost
