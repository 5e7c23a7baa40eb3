# cmake -DNATIVE_QZRHOST=... -DWINDOWS_DEMO=... -DNATIVE_DEMO=... -P compare_demos.cmake
# Runs the native showcase into NATIVE_DEMO and compares its pictures with WINDOWS_DEMO's.
if(NOT EXISTS "${NATIVE_QZRHOST}")
  message("no native qzrhost at ${NATIVE_QZRHOST}: build the native tree first")
  return()
endif()
file(REMOVE_RECURSE "${NATIVE_DEMO}")
execute_process(COMMAND "${NATIVE_QZRHOST}" demo "${NATIVE_DEMO}" RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the native showcase failed (${status}):\n${output}")
endif()
execute_process(COMMAND "${NATIVE_QZRHOST}" compare "${NATIVE_DEMO}" "${WINDOWS_DEMO}" RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Windows showcase's pictures differ from the native ones")
endif()
