# The Windows game: the shared game code over the Win32 back-end, one self-contained executable.
enable_language(RC)

add_executable(wendrel09 WIN32 ui/main.cpp ui/toolkit_win32.cpp assets/wendrel09.rc)
target_compile_definitions(wendrel09 PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(wendrel09 PRIVATE game user32 gdi32 comctl32)
# The runtimes are linked in (see the toolchain file); unused code and the symbols are dropped.
target_link_options(wendrel09 PRIVATE -static -s -Wl,--gc-sections)
set_target_properties(wendrel09 PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
# windres resolves the icon and manifest paths from the resource script's own directory; make
# does not see those files by itself, so a new icon or manifest rebuilds the resources.
set_property(SOURCE assets/wendrel09.rc APPEND PROPERTY COMPILE_OPTIONS
             "--include-dir=${PROJECT_SOURCE_DIR}/assets")
set_property(SOURCE assets/wendrel09.rc APPEND PROPERTY OBJECT_DEPENDS
             "${PROJECT_SOURCE_DIR}/assets/icon.ico" "${PROJECT_SOURCE_DIR}/assets/wendrel09.manifest")
install(TARGETS wendrel09 RUNTIME DESTINATION bin)
