# X11 (XWayland included): the taskbar hint and the loss watch speak to the
# X server through xcb. The program is packaged for Debian.

# Built as Debian builds its packages: with the flags dpkg-buildflags gives
# for the target's architecture with every hardening feature it offers
# (stack protector, _FORTIFY_SOURCE, -z relro -z now), taken after the
# project's own. The sanitizer build leaves them out.
option(KELUMO_DEBIAN_BUILD_FLAGS "Build with dpkg-buildflags' flags" ON)
if(KELUMO_DEBIAN_BUILD_FLAGS)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(FATAL_ERROR "dpkg-buildflags (Debian package dpkg-dev) gives the build's flags")
    endif()
    set(debian_arch)
    if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(debian_arch DEB_HOST_ARCH=arm64)
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${debian_arch}
                    ${DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    add_compile_options(${debian_CPPFLAGS} ${debian_CXXFLAGS})
    add_link_options(${debian_LDFLAGS})
endif()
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
