# Cross-building for Windows x64 with Debian's mingw-w64 (the posix thread model, for
# std::thread and std::mutex), the C and C++ run-time linked in statically so that the
# programs need no DLL of the compiler beside them:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=scripts/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VAZ_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VAZ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VAZ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VAZ_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VAZ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
# Test programs run under wine from the Linux build: ctest starts them through it.
find_program(VAZ_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VAZ_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VAZ_WINE64})
endif()
