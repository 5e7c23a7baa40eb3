/*
 * Returns the plug-in folder that the build defines as QZR_PLUGIN_DIR.
 */
#include "testhost/plugin_library.h"

#ifndef QZR_PLUGIN_DIR
#error "QZR_PLUGIN_DIR must name the build tree's plug-in folder"
#endif

namespace testhost {

std::string PluginDirectory() { return QZR_PLUGIN_DIR; }

}  // namespace testhost
