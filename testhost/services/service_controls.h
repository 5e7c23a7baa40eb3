// What a test can make the host's services do: be absent, or answer like a failure (null, false or 0,
// with nothing done) every time or on one call. Also the counts of resolutions and calls per service.
//
// Every service a plug-in calls counts its call through CountCall, so that path is an increment and,
// while no service is withheld or failing, one more test; the controls themselves are looked at only
// when a test set one.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace testhost {

// The services the host offers by name, in the order of kServiceNames.
enum class Service : std::uint8_t {
    RegisterPluginVersion,
    PluginRegisterMethod,
    PluginRegisterClassExtension,
    REALGetRBVersion,
    REALLockObject,
    REALUnlockObject,
    REALBuildString,
    REALUnlockString,
    REALGetStringEncoding,
    REALConvertString,
    REALSetStringEncoding,
    newPicture,
    REALLockPictureDescription,
    unlockPictureDescription,
    pluginPictureGraphicsGetter,
    REALLoadObjectMethod,
    REALGetPropValueInt,
    memoryBlockGetPtr,
    RuntimeUBound,
    RuntimeDirectReadIntArray,
};
inline constexpr std::size_t kServiceCount = static_cast<std::size_t>(Service::RuntimeDirectReadIntArray) + 1;

inline constexpr std::array<std::string_view, kServiceCount> kServiceNames = {
    "RegisterPluginVersion",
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
    "RuntimeDirectReadIntArray",
};

// The service of this name; nothing for a name the host does not offer.
std::optional<Service> ServiceNamed(std::string_view name);

class ServiceControls {
  public:
    // Names the host does not offer are ignored: the resolver answers null for them anyway.
    void Withhold(std::string_view service) { Set(withheld_, service, true); }
    void Provide(std::string_view service) { Set(withheld_, service, false); }
    bool IsWithheld(std::string_view service) const;

    // `service` fails on every call from now on (nth == 0), or on the nth call from now only.
    void Fail(std::string_view service, int nth);
    void StopFailing(std::string_view service);
    // Counts one call of `service`; true when this call is to fail or the service is withheld (a
    // plug-in that resolved it earlier then gets its zero, as from an absent one).
    bool CountCall(Service service) {
        const std::size_t index = static_cast<std::size_t>(service);
        const std::int64_t call = ++calls_[index];
        return anyControl_ && IsControlled(index, call);
    }
    int Calls(std::string_view service) const;

    void CountRequest(std::string_view name) { ++requests_[std::string(name)]; }
    int Requests(std::string_view name) const;
    void ResetRequests() { requests_.clear(); }

  private:
    using Flags = std::bitset<kServiceCount>;
    void Set(Flags& flags, std::string_view service, bool on);
    bool IsControlled(std::size_t index, std::int64_t call) const;
    void Recount();

    Flags withheld_;
    Flags failingAlways_;
    std::array<std::int64_t, kServiceCount> failingCall_{};  // the call number (in calls_) that fails; 0 for none
    std::array<std::int64_t, kServiceCount> calls_{};
    bool anyControl_ = false;  // some service is withheld or failing
    std::map<std::string, int, std::less<>> requests_;
};

}  // namespace testhost
