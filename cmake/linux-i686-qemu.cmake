# A 32-bit x86 Linux build of the libraries and their tests (g++ -m32, Debian's g++-multilib) whose
# test programs run under QEMU's user-mode emulator as a Pentium II, a processor without SSE: QEMU
# traps every xmm instruction there, so a kernel reached without the processor check fails its test
# with "Illegal instruction", as it would take the host down on such a user's machine.
#   cmake -G Ninja -S . -B build/m32 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686-qemu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Plain code for that processor, as the DLLs' is: no SSE (x87 floating point), MMX at most.
set(CMAKE_C_FLAGS_INIT "-m32 -march=pentium2")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=pentium2")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
# Debian's i386 packages (libpng-dev:i386 for the tool).
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

find_program(QZR_QEMU_I386 NAMES qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QZR_QEMU_I386} -cpu pentium2)
