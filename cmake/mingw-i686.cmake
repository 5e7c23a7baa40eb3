# Cross build of the 32-bit Windows deliverables with Debian's mingw-w64 compilers, posix threads flavour
# (the win32 flavour lacks std::thread and std::mutex). Test programs run under Wine, so a plain `ctest`
# in the build tree runs the Windows tests.
#   cmake -G Ninja -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QZR_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QZR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QZR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QZR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QZR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The binary checks read PE headers with the cross objdump, never the build machine's.
find_program(CMAKE_OBJDUMP NAMES ${QZR_MINGW_TRIPLET}-objdump REQUIRED)

find_program(QZR_WINE NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QZR_WINE})
