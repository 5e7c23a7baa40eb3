// A shared object carries no version resource: the version is that of the build tree that built it.
#include "testhost/plugin_library.h"

namespace testhost {

LibraryVersion PluginLibrary::Version() const {
    return {.fileVersion = QZR_VERSION,
            .productVersion = QZR_VERSION,
            .productName = {},
            .description = {},
            .copyright = {}};
}

}  // namespace testhost
