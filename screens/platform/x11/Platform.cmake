# X11 (XWayland included): the taskbar hint and the loss watch speak to the
# X server through xcb. The program is packaged for Debian.
function(kelumo_platform_screens)
    target_sources(kelumo_screens PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PlatformX11.cpp
                                          ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../Desktop.cpp)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
    target_link_libraries(kelumo_screens PRIVATE PkgConfig::XCB)
endfunction()

function(kelumo_platform_release target)
    # The program links no shared library of its own: once installed it
    # needs no run path, which distribution packages must not carry.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "")
    include(GNUInstallDirs)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The watcher of windows appearing on the X server, which bench/startup.sh
# starts each program under (bench/x11/).
function(kelumo_platform_benchmarks)
    add_subdirectory(${PROJECT_SOURCE_DIR}/bench/x11 ${PROJECT_BINARY_DIR}/bench/x11)
endfunction()

function(kelumo_platform_packaging)
    add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/linux ${PROJECT_BINARY_DIR}/packaging/linux)
endfunction()
function(kelumo_platform_packaging_tests)
    include(${PROJECT_SOURCE_DIR}/tests/packaging/linux.cmake)
endfunction()
