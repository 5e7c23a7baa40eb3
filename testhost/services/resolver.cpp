// The resolver and the registration services.
#include <cstring>

#include "testhost/services/host_services.h"
#include "testhost/sim_host.h"

namespace testhost {
namespace {

// Deduces the function's type, so one helper serves every signature in the resolver's table.
// Turning a function pointer into `void*` relies on the platform giving code and data pointers the
// same size.
template <typename Function>
void* ServiceAddress(Function* function) {
    return reinterpret_cast<void*>(function);
}

// Registered class extensions hold at most this many methods; a larger count is a damaged record.
constexpr hostabi::Word kMostClassMethods = 4096;

// Fills `method` from the fields of a method record and tells what is wrong with them.
std::vector<std::string> RecordMethod(const void* record, void* function, void* secondEntry, const char* declaration,
                                      std::optional<std::uint32_t> flags, RegisteredMethod& method) {
    // Hands its problems back instead of reporting them, as it has no host to report to; the
    // callers pass them to Report and store the method whatever was found. The raw fields are
    // filled in first, so a method with an unreadable declaration still carries its addresses,
    // with an empty `declaration` and no `parsed`.
    std::vector<std::string> problems;
    method.record = record;
    method.function = function;
    method.secondEntry = secondEntry;
    method.flags = flags;
    method.declarationAddress = declaration;
    const std::optional<std::string> text = ReadPluginText(declaration);
    if (!text) {
        problems.push_back("method record " + Address(record) + ": its declaration " + Address(declaration) +
                           " is not a readable text");
        return problems;
    }
    method.declaration = *text;
    std::string error;
    method.parsed = ParseDeclaration(method.declaration, &error);
    // A declaration that does not parse and a missing function are independent, so one record can
    // yield both messages.
    if (!method.parsed) problems.push_back("declaration \"" + method.declaration + "\" does not parse: " + error);
    if (function == nullptr) problems.push_back("declaration \"" + method.declaration + "\" has no function");
    return problems;
}

}  // namespace

// Copies a text from memory that may not be mapped. Gives nothing for null, for an unreadable
// chunk, or when no terminator turns up. `limit` is tested only between chunks, so it is a bound
// on the search and not an exact length: with a limit of 300 and an aligned start, the second
// chunk is still read and a text of 511 bytes is accepted.
std::optional<std::string> ReadPluginText(const char* text, std::size_t limit) {
    if (text == nullptr) return std::nullopt;
    std::string copy;
    // Chunks never cross a 256-byte boundary, hence never a page boundary.
    constexpr std::uintptr_t kChunk = 256;
    auto address = reinterpret_cast<std::uintptr_t>(text);
    while (copy.size() < limit) {
        // The first chunk runs only to the next boundary: an address ending in 0x1F0 gives 256 -
        // 240 = 16 bytes, and each later chunk starts aligned and takes the full 256.
        const std::size_t size = kChunk - address % kChunk;
        char chunk[kChunk];
        if (!os::ReadMemory(chunk, reinterpret_cast<const void*>(address), size)) return std::nullopt;
        const void* end = std::memchr(chunk, '\0', size);
        if (end != nullptr) {
            copy.append(chunk, static_cast<const char*>(end) - chunk);
            return copy;
        }
        copy.append(chunk, size);
        address += size;
    }
    return std::nullopt;
}

// Reads a text passed with a call, skipping the guarded read when the same address was already
// found readable inside a loaded library. The cache holds a span for each address, never the
// contents.
std::optional<std::string> HostServices::ReadCallText(SimHost& host, const char* text) {
    // Bytes found readable in an image stay readable; what they say is read again on every call.
    if (const auto known = host.readableImageTexts_.find(text); known != host.readableImageTexts_.end()) {
        // The search stays within the span once proved readable. A text that has since become
        // shorter is found here; one that has lost its terminator within the span falls through to
        // the guarded read, which then stores the new span.
        if (const void* end = std::memchr(text, '\0', known->second)) {
            return std::string(text, static_cast<const char*>(end));
        }
    }
    std::optional<std::string> read = ReadPluginText(text);
    if (!read) return read;
    for (const std::unique_ptr<PluginLibrary>& library : host.libraries_) {
        // Both the first byte and the terminator must lie in the same library. Text elsewhere, on
        // the heap or the stack for instance, is not remembered, since its memory may be gone by
        // the next call.
        if (library->Contains(text) && library->Contains(text + read->size())) {
            // The span includes the terminator: "Picture" is kept as 8, so that memchr can find
            // the null.
            host.readableImageTexts_[text] = read->size() + 1;
            break;
        }
    }
    return read;
}

void HostServices::Report(SimHost& host, std::vector<std::string> problems) {
    for (std::string& problem : problems) host.Violation(std::move(problem));
}

void* HostServices::Resolve(const char* name) {
    SimHost* host = Current();
    if (host == nullptr || name == nullptr) return nullptr;
    const ServiceTimer timed(*host);
    // In the order of Service.
    static void* const kAddresses[kServiceCount] = {
        ServiceAddress(&RegisterPluginVersion),
        ServiceAddress(&PluginRegisterMethod),
        ServiceAddress(&PluginRegisterClassExtension),
        ServiceAddress(&REALGetRBVersion),
        ServiceAddress(&REALLockObject),
        ServiceAddress(&REALUnlockObject),
        ServiceAddress(&REALBuildString),
        ServiceAddress(&REALUnlockString),
        ServiceAddress(&REALGetStringEncoding),
        ServiceAddress(&REALConvertString),
        ServiceAddress(&REALSetStringEncoding),
        ServiceAddress(&newPicture),
        ServiceAddress(&REALLockPictureDescription),
        ServiceAddress(&unlockPictureDescription),
        ServiceAddress(&pluginPictureGraphicsGetter),
        ServiceAddress(&REALLoadObjectMethod),
        ServiceAddress(&REALGetPropValueInt),
        ServiceAddress(&memoryBlockGetPtr),
        ServiceAddress(&RuntimeUBound),
        ServiceAddress(&RuntimeDirectReadIntArray),
    };
    // Counted before the checks below, so requests for withheld and unknown names show up in the
    // counts too.
    host->controls_.CountRequest(name);
    if (!host->Serves(name)) return nullptr;
    // Serves judges only the mode and the controls and can answer true for a name the host does
    // not offer, so the lookup may still come back empty.
    const std::optional<Service> service = ServiceNamed(name);
    return service ? kAddresses[static_cast<std::size_t>(*service)] : nullptr;
}

void HostServices::RegisterPluginVersion(std::int32_t version) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    host->versions_.push_back(version);
    // The log keeps the order across all kinds of registration. Each entry holds a kind and an
    // index into that kind's own list, so the item has to be appended before size() - 1 names it.
    host->registrationLog_.push_back({RegistrationKind::Version, host->versions_.size() - 1});
}

void HostServices::PluginRegisterMethod(hostabi::MethodDefinition* definition) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    // A wrong order is reported but does not stop the registration, so that the method can still
    // be found afterwards.
    if (host->versions_.empty()) host->Violation("PluginRegisterMethod was called before RegisterPluginVersion");
    hostabi::MethodDefinition copy{};
    // The record is copied through a guarded read, so a bad pointer ends as a violation and not as
    // a crash of the host. All later checks use the copy; only the address of the original is
    // kept.
    if (definition == nullptr || !os::ReadMemory(&copy, definition, sizeof copy)) {
        host->Violation("PluginRegisterMethod got " + Address(definition) + ", not a readable method record");
        return;
    }
    RegisteredMethod method;
    Report(*host, RecordMethod(definition, copy.function, copy.secondEntry, copy.declaration, copy.flags, method));
    host->methods_.push_back(std::move(method));
    host->registrationLog_.push_back({RegistrationKind::Method, host->methods_.size() - 1});
}

// Reads a class record as plain words, then walks its method table. Only an unreadable record
// stops the registration; a wrong version, an unknown class or a bad table is reported and the
// extension is stored with whatever could be read.
void HostServices::PluginRegisterClassExtension(hostabi::ClassDefinition* definition) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    if (host->versions_.empty()) {
        host->Violation("PluginRegisterClassExtension was called before RegisterPluginVersion");
    }
    RegisteredClass extension;
    extension.record = definition;
    if (definition == nullptr || !os::ReadMemory(extension.words.data(), definition, sizeof extension.words)) {
        host->Violation("PluginRegisterClassExtension got " + Address(definition) + ", not a readable class record");
        return;
    }
    const std::string where = "class extension " + Address(definition);
    if (extension.words[0] != hostabi::kClassDefinitionVersion) {
        host->Violation(where + ": version word is " + std::to_string(extension.words[0]) + ", not 9");
    }
    const std::optional<std::string> className = ReadPluginText(reinterpret_cast<const char*>(extension.words[1]));
    if (!className) {
        host->Violation(where + ": the class name is not a readable text");
    } else {
        extension.className = *className;
        if (extension.className != "Picture") host->Violation(where + ": the host has no class " + *className);
    }
    extension.methodTable = reinterpret_cast<const void*>(extension.words[9]);
    // Kept with the extension, because the host's version can be changed later while these records
    // keep the layout they were read with.
    extension.legacyTable = host->ExpectsLegacyTables();
    const hostabi::Word count = extension.words[10];
    // A null table is accepted when the count is 0, since the loop then reads nothing. The upper
    // bound keeps a damaged count from sending the loop through unrelated memory.
    if (count > kMostClassMethods || (count != 0 && extension.methodTable == nullptr)) {
        host->Violation(where + ": method table " + Address(extension.methodTable) + " with " + std::to_string(count) +
                        " records is not usable");
    } else {
        const auto* table = static_cast<const unsigned char*>(extension.methodTable);
        for (hostabi::Word i = 0; i < count; ++i) {
            RegisteredMethod method;
            if (extension.legacyTable) {
                // The record size sets the stride: with 12-byte legacy records the third one
                // starts at table + 24, with 16-byte records at table + 32. Taking the wrong form
                // would misread every record after the first.
                const auto* record = table + i * sizeof(hostabi::LegacyMethodDefinition);
                hostabi::LegacyMethodDefinition copy{};
                if (!os::ReadMemory(&copy, record, sizeof copy)) {
                    host->Violation(where + ": legacy method record " + std::to_string(i) + " is not readable");
                    // Records beyond an unreadable one are not tried; the methods read before it
                    // stay in the extension.
                    break;
                }
                // Legacy records have no flags field, and an empty optional keeps that apart from
                // flags that are 0.
                Report(*host,
                       RecordMethod(record, copy.function, copy.secondEntry, copy.declaration, std::nullopt, method));
            } else {
                const auto* record = table + i * sizeof(hostabi::MethodDefinition);
                hostabi::MethodDefinition copy{};
                if (!os::ReadMemory(&copy, record, sizeof copy)) {
                    host->Violation(where + ": method record " + std::to_string(i) + " is not readable");
                    break;
                }
                Report(*host,
                       RecordMethod(record, copy.function, copy.secondEntry, copy.declaration, copy.flags, method));
            }
            extension.methods.push_back(std::move(method));
        }
    }
    host->classes_.push_back(std::move(extension));
    host->registrationLog_.push_back({RegistrationKind::ClassExtension, host->classes_.size() - 1});
}

double HostServices::REALGetRBVersion() {
    SimHost* host = Current();
    if (host == nullptr) return 0.0;
    const ServiceTimer timed(*host);
    // A plug-in that cached the service keeps calling it; the host then still tells its version.
    return host->hostVersion_.value_or(0.0);
}

}  // namespace testhost
