// What a test can make the host's services do: be absent, or answer like a failure (null, false or 0,
// with nothing done) every time or on one call. Also the counts of resolutions and calls per service.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace testhost {

class ServiceControls {
  public:
    void Withhold(std::string_view service) { withheld_.emplace(service); }
    void Provide(std::string_view service);
    bool IsWithheld(std::string_view service) const { return withheld_.count(service) != 0; }

    // `service` fails on every call from now on (nth == 0), or on the nth call from now only.
    void Fail(std::string_view service, int nth);
    void StopFailing(std::string_view service);
    // Counts one call of `service`; true when this call is to fail.
    bool CountCall(std::string_view service);
    int Calls(std::string_view service) const { return CountIn(calls_, service); }

    void CountRequest(std::string_view name) { ++requests_[std::string(name)]; }
    int Requests(std::string_view name) const { return CountIn(requests_, name); }
    void ResetRequests() { requests_.clear(); }

  private:
    using Counts = std::map<std::string, int, std::less<>>;
    static int CountIn(const Counts& counts, std::string_view name);

    std::set<std::string, std::less<>> withheld_;
    std::set<std::string, std::less<>> failingAlways_;
    Counts failingCall_;  // the call number (in calls_) that fails
    Counts calls_;
    Counts requests_;
};

}  // namespace testhost
