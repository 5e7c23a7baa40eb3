// What the simulated host records of a plug-in's registrations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/abi.h"
#include "testhost/declaration.h"

namespace testhost {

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

}  // namespace testhost
