# Windows: window flags say it all; the design's font may be a registry
# substitute or missing, so the program carries the nearest fonts. Programs
# need only Windows' own DLLs: the compiler's runtime and threads are linked
# in. The program carries its version information and icon, stands at the
# top of its folder, and is packaged as a setup program and a zip.
add_link_options(-static)

function(kelumo_platform_screens)
    target_sources(kelumo_screens PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PlatformWindows.cpp
                                          ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../Desktop.cpp)
    kelumo_build_in_design_fonts()
    kelumo_build_in_qt_texts()
endfunction()

# Programs with windows start without a console.
function(kelumo_platform_add_program target)
    qt_add_executable(${target} WIN32 ${ARGN})
endfunction()

function(kelumo_platform_release target)
    # Version information of the executable, from the project's version.
    math(EXPR KELUMO_RC_MINOR "${PROJECT_VERSION_MINOR}")
    set(KELUMO_RC_VERSION "${PROJECT_VERSION_MAJOR},${KELUMO_RC_MINOR},0,0")
    # The icon, every size Explorer and the Start menu ask for, drawn from
    # the one SVG.
    find_program(RSVG_CONVERT rsvg-convert REQUIRED)
    find_program(ICOTOOL icotool REQUIRED)
    set(icon_svg ${PROJECT_SOURCE_DIR}/packaging/icons/kelumo.svg)
    set(KELUMO_ICON ${CMAKE_CURRENT_BINARY_DIR}/kelumo.ico)
    set(icon_commands)
    set(icon_pngs)
    foreach(size 16 20 24 32 40 48 64 256)
        set(png ${CMAKE_CURRENT_BINARY_DIR}/icon/${size}.png)
        list(APPEND icon_commands COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png
                                          --output=${png} ${icon_svg})
        list(APPEND icon_pngs ${png})
    endforeach()
    # The largest size is stored as PNG, as Windows expects it.
    list(POP_BACK icon_pngs large_png)
    add_custom_command(OUTPUT ${KELUMO_ICON}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icon
        ${icon_commands}
        COMMAND ${ICOTOOL} --create --output=${KELUMO_ICON} ${icon_pngs} --raw=${large_png}
        DEPENDS ${icon_svg}
        COMMENT "Drawing the program's icon"
        VERBATIM)
    set(KELUMO_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/kelumo.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kelumo.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/kelumo.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/kelumo.rc ${KELUMO_ICON})
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/kelumo.rc PROPERTIES
        OBJECT_DEPENDS "${KELUMO_ICON};${KELUMO_MANIFEST}")
    # The resource compiler takes none of the C++ compiler's warning options.
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options)
        set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "$<$<COMPILE_LANGUAGE:CXX>:${options}>")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION .)
endfunction()

function(kelumo_platform_packaging)
    add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/windows ${PROJECT_BINARY_DIR}/packaging/windows)
endfunction()
function(kelumo_platform_packaging_tests)
    include(${PROJECT_SOURCE_DIR}/tests/packaging/windows.cmake)
endfunction()
# The program carries no offscreen platform here: it starts on its own one
# (without a display its windows stay unmade, which does not matter to such
# a test), and takes longer to start under Wine.
set(KELUMO_PLATFORM_PROGRAM_START 8 windows)
