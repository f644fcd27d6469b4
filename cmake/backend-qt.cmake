# The Linux game: the shared game code over the Qt 6 Widgets back-end.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

add_executable(wendrel09 ui/main.cpp ui/toolkit_qt.cpp)
target_link_libraries(wendrel09 PRIVATE game Qt6::Widgets)
set_target_properties(wendrel09 PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
install(TARGETS wendrel09 RUNTIME DESTINATION bin)
