# Code that is built into a plug-in: no exceptions can reach the host, and nothing is visible outside
# the library unless it is marked for export.
function(qzr_plugin_code target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  # No exception passes through this code, and Windows' own unwinding does not read DWARF tables: in a
  # DLL they would only add weight.
  if(WIN32)
    target_compile_options(${target} PRIVATE -fno-asynchronous-unwind-tables -fno-unwind-tables)
  endif()
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# qzr_simd_sources(<file>...): the kernel files of the instruction-set levels, one level per file, named
# <name>_sse2.cpp, <name>_ssse3.cpp, <name>_avx2.cpp or <name>_avx512.cpp, in the calling directory. Each is
# compiled for SSE2 (-msse2), its functions in its level's namespace; a file of a higher level raises its own region above
# that (host/simd_target.h), so that the header code it compiles stays at SSE2. The kernels run only from
# the tables of a level that the processor (and for AVX2 and AVX-512 the operating system) reports (host/cpu_level.h),
# and the binary check instruction_sets.<library> holds every function outside a level's namespace to the
# plain level (on x86-64, to SSE2).
function(qzr_simd_sources)
  foreach(file IN LISTS ARGN)
    if(NOT file MATCHES "_(sse2|ssse3|avx2|avx512)\\.cpp$")
      message(FATAL_ERROR "qzr_simd_sources(${file}): a kernel file is named after its level (_sse2.cpp, _ssse3.cpp, _avx2.cpp, _avx512.cpp)")
    endif()
  endforeach()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -msse2)
endfunction()

# Every library added with qzr_add_plugin, for targets that need them all built first (test programs,
# benchmarks, the demo).
if(NOT TARGET qzr_plugins)
  add_custom_target(qzr_plugins)
endif()

# What every shipped DLL's version resource says (cmake/version.rc.in): the product, its authors and its
# licence (LICENSE), and one line per library. The version is the project's.
set(QZR_PRODUCT_NAME "QZR plug-ins")
set(QZR_AUTHORS "the QZR plug-ins authors")
set(QZR_COPYRIGHT "Copyright (c) 2026 ${QZR_AUTHORS}. MIT licence.")
set(QZR_DESCRIPTION_ComposerPlugin "ComposerPlugin: picture composition (fast copy, mask and colour combines)")
set(QZR_DESCRIPTION_TextToolsPlugin "TextToolsPlugin: 38 string functions (bytes, coders, HTML, code pages)")
set(QZR_DESCRIPTION_PixelMemoryPlugin "PixelMemoryPlugin: pictures to and from memory blocks of many pixel layouts")
set(QZR_DESCRIPTION_ProbePlugin "ProbePlugin: a test library of the simulated host, not shipped")
set(QZR_DESCRIPTION_PictureProbePlugin "PictureProbePlugin: a test library of the simulated host, not shipped")

# qzr_add_plugin(<name> SOURCES <files...> [LIBRARIES <libs...>])
# One deliverable: a shared library named <name>.dll or <name>.so in QZR_PLUGIN_DIR whose only export
# is REALPluginMain. On Windows it carries a version resource with the line QZR_DESCRIPTION_<name>.
function(qzr_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(WIN32)
    if(NOT DEFINED QZR_DESCRIPTION_${name})
      message(FATAL_ERROR "${name}: no QZR_DESCRIPTION_${name} in cmake/Plugin.cmake for its version resource")
    endif()
    set(QZR_RC_NAME "${name}")
    set(QZR_RC_DESCRIPTION "${QZR_DESCRIPTION_${name}}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc" @ONLY)
    list(APPEND ARG_SOURCES "${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc")
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE host_binding ${ARG_LIBRARIES})
  qzr_plugin_code(${name})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${QZR_PLUGIN_DIR}"
    RUNTIME_OUTPUT_DIRECTORY "${QZR_PLUGIN_DIR}")
  if(WIN32)
    set_target_properties(${name} PROPERTIES SUFFIX ".dll")
    target_link_options(${name} PRIVATE -Wl,--gc-sections)
  else()
    set_target_properties(${name} PROPERTIES SUFFIX ".so")
    target_link_options(${name} PRIVATE
      "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin-exports.map" -Wl,--gc-sections)
  endif()
  add_dependencies(qzr_plugins ${name})
  set_property(GLOBAL APPEND PROPERTY QZR_PLUGINS ${name})
endfunction()
