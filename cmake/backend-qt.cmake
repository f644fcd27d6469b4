# The Linux game: the shared game code over the Qt 6 Widgets back-end, and how it installs.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
# The back-end asks the X server whether it is there before Qt would abort for want of it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

add_executable(wendrel09 ui/main.cpp ui/toolkit_qt.cpp)
target_link_libraries(wendrel09 PRIVATE game Qt6::Widgets PkgConfig::XCB)
set_target_properties(wendrel09 PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

# The program, its desktop menu entry and its icon in the two sizes the art comes in.
include(GNUInstallDirs)
install(TARGETS wendrel09 RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/assets/wendrel09.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size 16 32)
  install(FILES "${PROJECT_SOURCE_DIR}/assets/icon-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME wendrel09.png)
endforeach()
