# Cross-builds for 64-bit Windows on Debian with MinGW-w64's posix-thread
# compilers (JUCE's std::thread use needs them) and runs what it builds
# through Wine. scripts/build-windows.sh passes it with -DCMAKE_TOOLCHAIN_FILE.
#   RIGMONT_WINDOWS_PREFIX: where the static Windows libraries were installed
#   (the codecs, GoogleTest); searched before MinGW's own folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(RIGMONT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RIGMONT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RIGMONT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RIGMONT_MINGW_TRIPLET}-windres)

# Try-compile projects inherit the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RIGMONT_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${RIGMONT_WINDOWS_PREFIX} /usr/${RIGMONT_MINGW_TRIPLET})
# Libraries and headers only from the Windows folders; programs from the
# build machine. Package configurations are looked for in the Windows
# folders first (GoogleTest), then on the build machine: Debian's JUCE (its
# module sources and its juceaide, which runs here) and header-only
# packages such as Eigen serve both builds as they are.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# GCC keeps Windows' 16-byte stack alignment and cannot realign it for the
# 32-byte vectors of the AVX2 kernels, yet may spill them with aligned moves;
# the assembler writes every aligned vector move as an unaligned one, which
# costs nothing on aligned data and cannot fault on a misaligned stack slot.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# The binaries carry their C and C++ runtime and the thread library, so that
# they import nothing but the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Built programs (test discovery, JUCE's helpers) run under Wine.
find_program(RIGMONT_WINE NAMES wine wine64)
if(RIGMONT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${RIGMONT_WINE})
endif()

# Debian's JUCE lies in the build machine's multiarch folder, which CMake
# does not search for a Windows target.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE package configuration")
