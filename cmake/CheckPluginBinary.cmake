# Checks one built plug-in library the way a host sees it:
#   cmake -DPLUGIN=<file> -DFORMAT=pe -DTOOL=<i686-w64-mingw32-objdump> -DNM=<i686-w64-mingw32-nm>
#         -DSTRIP=<i686-w64-mingw32-strip> -P CheckPluginBinary.cmake
#   cmake -DPLUGIN=<file> -DFORMAT=elf -DTOOL=<nm> -P CheckPluginBinary.cmake
# pe:  a PE32 DLL for i386 whose export table holds REALPluginMain alone, undecorated; that imports only
#      functions of plugin-imports.txt (Windows' own DLLs, as far back as Windows XP SP3), so the library
#      loads on a machine that has nothing but Windows; whose symbols (the DLL as built, unstripped)
#      hold no thread-safe static guard and nothing of the threads runtime; and that is under
#      MAX_BYTES (256 KiB unless given) once stripped, as it ships.
# elf: REALPluginMain is the only symbol the shared object defines for the dynamic linker, and it needs
#      no static guard, thread or locale from the C++ or C library.
# Any other outcome is a fatal error, which fails the test that runs this script.
cmake_minimum_required(VERSION 3.25)

set(entry_point REALPluginMain)
if(NOT DEFINED IMPORTS)
  set(IMPORTS "${CMAKE_CURRENT_LIST_DIR}/plugin-imports.txt")
endif()
if(NOT DEFINED MAX_BYTES)
  math(EXPR MAX_BYTES "256 * 1024")
endif()
# Symbols that mean run-time machinery no plug-in may carry: the guard of a function-local static with
# a dynamic initialiser, threads (the posix threads runtime, thread creation, emulated thread-local
# storage) and locales. Matched on mangled names, with or without i386's leading underscore.
set(forbidden_symbols
  "__cxa_guard_(acquire|release|abort)"
  "pthread_" "winpthread" "__gthread" "_beginthread" "__emutls_"
  "setlocale" "localeconv" "newlocale" "uselocale" "St6locale")
list(JOIN forbidden_symbols "|" forbidden_pattern)

set(check_name CheckPluginBinary)
set(required PLUGIN FORMAT TOOL)
if(FORMAT STREQUAL "pe")
  list(APPEND required NM STRIP)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/CheckCommon.cmake")

# fault_on_forbidden(<symbol lines>): a fault for each symbol of forbidden_symbols.
macro(fault_on_forbidden symbol_lines)
  set(forbidden_found "")
  foreach(line IN LISTS ${symbol_lines})
    if(line MATCHES " ([^ ]*(${forbidden_pattern})[^ ]*)$")
      list(APPEND forbidden_found "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(forbidden_found)
    list(REMOVE_DUPLICATES forbidden_found)
    list(LENGTH forbidden_found forbidden_count)
    if(forbidden_count GREATER 12)
      list(SUBLIST forbidden_found 0 12 forbidden_found)
      math(EXPR forbidden_count "${forbidden_count} - 12")
      list(APPEND forbidden_found "and ${forbidden_count} more")
    endif()
    list(JOIN forbidden_found ", " forbidden_text)
    fault("needs a static guard, threads or locales at run time: ${forbidden_text}")
  endif()
endmacro()

if(FORMAT STREQUAL "pe")
  run_tool(dump "${TOOL}" -p)
  string(REPLACE ";" "\\;" dump "${dump}")
  string(REGEX REPLACE "\r?\n" ";" lines "${dump}")

  if(NOT dump MATCHES "file format pei-i386")
    string(REGEX MATCH "file format [^\n]*" format "${dump}")
    fault("not an i386 PE image (${format})")
  endif()
  if(NOT dump MATCHES "\nMagic[ \t]+010b")
    fault("not PE32 (optional header magic is not 010b)")
  endif()
  if(NOT dump MATCHES "\nCharacteristics [^\n]*\n([ \t]+[^\n]*\n)*[ \t]+DLL\n")
    fault("the image is not marked as a DLL")
  endif()

  # Exports: the count of the export address table (ordinal-only exports show only there) and the names.
  set(address_count "no")
  if(dump MATCHES "Number in:[ \t]*\n[ \t]*Export Address Table[ \t]+([0-9a-fA-F]+)")
    math(EXPR address_count "0x${CMAKE_MATCH_1}")
  endif()
  set(export_names "")
  set(in_names OFF)
  set(imports "")
  set(imported_functions "")
  set(import_dll "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
      set(in_names ON)
    elseif(in_names AND line MATCHES "^[ \t]*\\[[ 0-9]+\\] (.+)$")
      list(APPEND export_names "${CMAKE_MATCH_1}")
    elseif(in_names)
      set(in_names OFF)
    endif()
    # An import block: "DLL Name: X", a heading, then one line per function (vma, hint, name) up to
    # a blank line. A function imported by ordinal alone has no name: it is reported as it stands.
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
      set(import_dll "${CMAKE_MATCH_1}")
      list(APPEND imports "${import_dll}")
    elseif(import_dll AND line MATCHES "^[ \t]*$")
      set(import_dll "")
    elseif(import_dll AND line MATCHES "^[ \t]*vma:")
    elseif(import_dll AND line MATCHES "^\t[0-9a-fA-F]+\t +[0-9]+ +([A-Za-z_][A-Za-z0-9_@?$]*)$")
      list(APPEND imported_functions "${import_dll} ${CMAKE_MATCH_1}")
    elseif(import_dll)
      string(STRIP "${line}" line)
      list(APPEND imported_functions "${import_dll} (${line})")
    endif()
  endforeach()

  if(NOT export_names STREQUAL entry_point)
    fault("exports by name are [${export_names}], expected exactly ${entry_point}")
  endif()
  if(NOT address_count STREQUAL "1")
    fault("the export address table has ${address_count} entries, expected 1")
  endif()
  foreach(import IN LISTS imports)
    string(TOLOWER "${import}" import_lower)
    if(import_lower MATCHES "^lib")
      fault("imports ${import}, a DLL of the mingw runtime that Windows does not have")
    endif()
  endforeach()

  # Imports against the allow-list; DLL names compare without regard to case, as Windows loads them.
  file(STRINGS "${IMPORTS}" allowed_lines REGEX "^[^#]")
  set(allowed "")
  foreach(entry IN LISTS allowed_lines)
    if(entry MATCHES "^([^ ]+) ([^ ]+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" allowed_dll)
      list(APPEND allowed "${allowed_dll} ${CMAKE_MATCH_2}")
    else()
      message(FATAL_ERROR "${IMPORTS}: not \"<DLL> <function>\": ${entry}")
    endif()
  endforeach()
  set(unlisted "")
  foreach(entry IN LISTS imported_functions)
    string(REGEX MATCH "^[^ ]+" entry_dll "${entry}")
    string(REGEX REPLACE "^[^ ]+ " "" entry_function "${entry}")
    string(TOLOWER "${entry_dll}" entry_dll)
    if(NOT "${entry_dll} ${entry_function}" IN_LIST allowed)
      list(APPEND unlisted "${entry}")
    endif()
  endforeach()
  if(unlisted)
    list(JOIN unlisted ", " unlisted_text)
    fault("imports what ${IMPORTS} does not allow: ${unlisted_text}")
  endif()
  if(NOT imported_functions)
    fault("no imported function found: has the output of ${TOOL} -p changed?")
  endif()

  # The symbol table of the DLL as built: the compiler's guard and the threads runtime are linked in
  # statically, so they show as symbols here and not necessarily as imports.
  run_tool(symbol_dump "${NM}")
  string(REPLACE ";" "\\;" symbol_dump "${symbol_dump}")
  string(REGEX REPLACE "\r?\n" ";" symbol_lines "${symbol_dump}")
  if(NOT symbol_dump MATCHES " _?${entry_point}\n")
    fault("no symbol table (stripped?): the guard and threads check needs the DLL as built")
  endif()
  fault_on_forbidden(symbol_lines)

  # The size as shipped: stripped of symbols and debug sections.
  get_filename_component(plugin_name "${PLUGIN}" NAME)
  string(RANDOM LENGTH 8 scratch)  # checks of one file may run at once
  set(stripped "${CMAKE_CURRENT_BINARY_DIR}/${plugin_name}.${scratch}.stripped")
  execute_process(COMMAND "${STRIP}" --strip-all -o "${stripped}" "${PLUGIN}"
    ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${STRIP} --strip-all ${PLUGIN} failed (${status}):\n${errors}")
  endif()
  file(SIZE "${stripped}" stripped_bytes)
  file(REMOVE "${stripped}")
  if(stripped_bytes GREATER_EQUAL MAX_BYTES)
    fault("${stripped_bytes} bytes stripped, not under the limit of ${MAX_BYTES}")
  endif()
  list(LENGTH imported_functions import_count)
  string(CONCAT summary "PE32 i386 DLL, exports [${export_names}], ${import_count} allowed imports from "
                        "[${imports}], ${stripped_bytes} bytes stripped")

elseif(FORMAT STREQUAL "elf")
  run_tool(symbols "${TOOL}" -D --defined-only)
  string(REGEX REPLACE "\n$" "" symbols "${symbols}")
  string(REPLACE ";" "\\;" symbols "${symbols}")
  string(REGEX REPLACE "\n" ";" lines "${symbols}")
  set(defined "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) (.+)$")
      list(APPEND defined "${CMAKE_MATCH_2}")
      if(CMAKE_MATCH_2 STREQUAL entry_point AND NOT CMAKE_MATCH_1 STREQUAL "T")
        fault("${entry_point} is defined as a '${CMAKE_MATCH_1}' symbol, expected a function (T)")
      endif()
    elseif(NOT line STREQUAL "")
      fault("unexpected line from ${TOOL}: ${line}")
    endif()
  endforeach()
  if(NOT defined STREQUAL entry_point)
    fault("defined dynamic symbols are [${defined}], expected exactly ${entry_point}")
  endif()
  run_tool(undefined_symbols "${TOOL}" -D --undefined-only)
  string(REPLACE ";" "\\;" undefined_symbols "${undefined_symbols}")
  string(REGEX REPLACE "\n" ";" undefined_lines "${undefined_symbols}")
  fault_on_forbidden(undefined_lines)
  set(summary "shared object, defines [${defined}]")

else()
  message(FATAL_ERROR "CheckPluginBinary: FORMAT must be pe or elf, not '${FORMAT}'")
endif()

report_faults("")
message(STATUS "${PLUGIN}: ${summary}")
