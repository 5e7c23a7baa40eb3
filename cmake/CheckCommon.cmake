# What the scripts that check a built library share (CheckPluginBinary.cmake, CheckInstructionSets.cmake):
# the check of their -D arguments, a list of faults, the run of a tool on the library, and the report.
# A script sets `check_name` and `required` (the arguments it needs, PLUGIN among them), then includes this.

foreach(argument IN LISTS required)
  if(NOT DEFINED ${argument} OR "${${argument}}" STREQUAL "")
    message(FATAL_ERROR "${check_name}: -D${argument}=... is required")
  endif()
endforeach()
if(NOT EXISTS "${PLUGIN}")
  message(FATAL_ERROR "${PLUGIN}: no such file (was it built?)")
endif()

set(faults "")
macro(fault text)
  list(APPEND faults "${text}")
endmacro()

# run_tool(<out> <tool> <arguments...>): the tool's output for the library file, its last argument.
function(run_tool out_variable tool)
  execute_process(COMMAND "${tool}" ${ARGN} "${PLUGIN}"
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${tool} ${ARGN} ${PLUGIN} failed (${status}):\n${errors}")
  endif()
  set(${out_variable} "${output}" PARENT_SCOPE)
endfunction()

# report_faults(<headline>): a fatal error that lists every fault under "<library>:<headline>", if any.
function(report_faults headline)
  if(faults)
    list(JOIN faults "\n  " lines)
    message(FATAL_ERROR "${PLUGIN}:${headline}\n  ${lines}")
  endif()
endfunction()
