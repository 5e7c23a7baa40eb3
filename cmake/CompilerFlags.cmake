# Flags shared by every target of the tree.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -ffunction-sections -fdata-sections)

if(WIN32)
  # A host built by another compiler may call with the stack aligned to 4 bytes only: no code of ours
  # may assume more.
  add_compile_options(-mincoming-stack-boundary=2)
  # Programs and DLLs import nothing beyond Windows' own DLLs.
  add_link_options(-static)
elseif(QZR_TSAN)
  # Every file, the plug-ins included: their shared state is what the calls from several threads test.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A fuzzing tree gives every file the fuzzer's coverage, the plug-ins included, so that it steers by
# what the coders do.
# The host calls a method through a pointer of the words it passes, not of the method's own type, as
# the binary contract says: clang's check of function types would stop every call.
if(QZR_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()
