# Cross-builds the 32-bit Windows game on Linux with Debian's mingw-w64 toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# The posix thread model, because GoogleTest needs the standard thread library; -static links
# its small pthread emulation into the program, so no DLL travels with it.
set(WENDREL_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${WENDREL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WENDREL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${WENDREL_MINGW_TRIPLET}-windres)

# Every program links the C and C++ runtimes in, so it runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Libraries come from the mingw sysroot (zlib) and from the privately built libpng and
# GoogleTest in the prefix the setting WENDREL_WINDOWS_DEPS names (the windows preset and
# scripts/package give scripts/lib/build-windows-deps's); programs for the build machine come
# from the host. The setting reaches CMake's own test compiles too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WENDREL_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${WENDREL_MINGW_TRIPLET} ${WENDREL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The static zlib, never its import library: the game is one self-contained executable.
set(ZLIB_LIBRARY /usr/${WENDREL_MINGW_TRIPLET}/lib/libz.a CACHE FILEPATH "Static zlib")
set(ZLIB_INCLUDE_DIR /usr/${WENDREL_MINGW_TRIPLET}/include CACHE PATH "zlib headers")

# Test programs run under Wine, in the project's own prefix.
get_filename_component(WENDREL_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${WENDREL_WINE_RUN}")
