#include "host/registration.h"

#include <cstdint>
#include <cstdlib>

#include "host/services.h"

namespace host {
namespace {
// The first host version that reads class-extension tables of 16-byte records.
constexpr double kFirstVersionWithMethodFlags = 5.9;
}  // namespace

abi::LegacyMethodDefinition* MakeLegacyMethodTable(const abi::MethodDefinition* table, std::size_t count) {
    if (count == 0 || count > SIZE_MAX / sizeof(abi::LegacyMethodDefinition)) return nullptr;
    auto* legacy = static_cast<abi::LegacyMethodDefinition*>(std::malloc(count * sizeof(abi::LegacyMethodDefinition)));
    if (legacy == nullptr) return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        legacy[i] = {table[i].function, table[i].secondEntry, table[i].declaration};
    }
    return legacy;
}

void RegisterClassExtension(abi::ClassDefinition* definition) {
    abi::service::PluginRegisterClassExtension* registerClass = ResolvePluginRegisterClassExtension();
    // A host that cannot tell its version answers 0.0 and so counts as old; NaN compares false and is not.
    if (REALGetRBVersion() < kFirstVersionWithMethodFlags) {
        abi::LegacyMethodDefinition* legacy = MakeLegacyMethodTable(
            static_cast<const abi::MethodDefinition*>(definition->methodTable), definition->methodCount);
        // An old host would misread the 16-byte records, so without the converted table nothing is registered.
        if (legacy == nullptr) return;
        definition->methodTable = legacy;
    }
    if (registerClass != nullptr) registerClass(definition);
}

}  // namespace host
