# Builds the browser game with Debian's Emscripten: WebAssembly, tests run under Node.js.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# zlib, libpng and GoogleTest come from the prefix the setting WENDREL_WEB_DEPS names (the web
# preset gives build/web-deps/prefix), built there from Debian's sources by
# scripts/lib/build-web-deps; Emscripten's ports, which download, are never used. The setting
# reaches CMake's own test compiles too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WENDREL_WEB_DEPS)
list(APPEND CMAKE_FIND_ROOT_PATH "${WENDREL_WEB_DEPS}")
set(ZLIB_LIBRARY "${WENDREL_WEB_DEPS}/lib/libz.a" CACHE FILEPATH "zlib for WebAssembly")
set(ZLIB_INCLUDE_DIR "${WENDREL_WEB_DEPS}/include" CACHE PATH "zlib headers")

# Emscripten's own JavaScript tools need the acorn module from /usr/share/nodejs, which Node.js
# does not search by itself; every compile and link gets it, however the build is started.
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
