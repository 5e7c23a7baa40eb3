// Handing the host a deliverable's method tables and class extensions.
#pragma once

#include <cstddef>

#include "host/abi.h"

namespace host {

// Hands the host a class extension. A host older than 5.9 (or one that cannot tell its version) gets the
// method table in the 12-byte legacy form: `definition->methodTable` is replaced by a converted copy.
void RegisterClassExtension(hostabi::ClassDefinition* definition);

// A new table of `count` legacy records with the function, second entry and declaration of each record
// of `table`, or null when memory is short. It is never freed: the host uses it while the library is loaded.
hostabi::LegacyMethodDefinition* MakeLegacyMethodTable(const hostabi::MethodDefinition* table, std::size_t count);

// Defined by each deliverable: registers its tables with the host in the deliverable's fixed order.
void PluginEntry();

}  // namespace host
