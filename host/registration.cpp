#include "host/registration.h"

#include <cstdint>
#include <cstdlib>

#include "host/services.h"

namespace host {
namespace {
// The first host version that reads class-extension tables of 16-byte records.
constexpr double kFirstVersionWithMethodFlags = 5.9;
}  // namespace

hostabi::LegacyMethodDefinition* MakeLegacyMethodTable(const hostabi::MethodDefinition* table, std::size_t count) {
    if (count == 0 || count > SIZE_MAX / sizeof(hostabi::LegacyMethodDefinition)) return nullptr;
    auto* legacy =
        static_cast<hostabi::LegacyMethodDefinition*>(std::malloc(count * sizeof(hostabi::LegacyMethodDefinition)));
    if (legacy == nullptr) return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        legacy[i] = {table[i].function, table[i].secondEntry, table[i].declaration};
    }
    return legacy;
}

void RegisterClassExtension(hostabi::ClassDefinition* definition) {
    hostabi::service::PluginRegisterClassExtension* registerClass = ResolvePluginRegisterClassExtension();
    // A host that cannot tell its version answers 0.0 and so counts as old; NaN compares false and is not.
    if (REALGetRBVersion() < kFirstVersionWithMethodFlags) {
        hostabi::LegacyMethodDefinition* legacy = MakeLegacyMethodTable(
            static_cast<const hostabi::MethodDefinition*>(definition->methodTable), definition->methodCount);
        // An old host would misread the 16-byte records, so without the converted table nothing is registered.
        if (legacy == nullptr) return;
        definition->methodTable = legacy;
    }
    if (registerClass != nullptr) registerClass(definition);
}

}  // namespace host
