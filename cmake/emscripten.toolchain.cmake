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

# Emscripten's own JavaScript tools need a Node.js module search path that scripts/lib/web-env
# sets; every compile and link starts through it, however the build is started.
get_filename_component(wendrel_web_env "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/web-env" ABSOLUTE)
set(CMAKE_C_COMPILER_LAUNCHER "${wendrel_web_env}")
set(CMAKE_CXX_COMPILER_LAUNCHER "${wendrel_web_env}")
set(CMAKE_C_LINKER_LAUNCHER "${wendrel_web_env}")
set(CMAKE_CXX_LINKER_LAUNCHER "${wendrel_web_env}")
