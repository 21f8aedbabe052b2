# The platform the program is built for: one folder of this one, chosen by
# KELUMO_PLATFORM (by default the target system's). Included by the top
# CMakeLists.txt before anything is built, it includes the folder's
# Platform.cmake, which gives the rest of the build what differs there:
#   kelumo_platform_screens()          the platform's sources, into kelumo_screens
#   kelumo_platform_add_program(TARGET SOURCE...)
#                                      a program with windows, made as the
#                                      platform makes them, with what it needs
#   kelumo_platform_release(TARGET)    what the program the pupils run adds: its
#                                      resources and where it is installed
#   kelumo_platform_benchmarks()       what the benchmarks need of the platform
#   kelumo_platform_font(FONT VAR)     the file that carries one of the design's
#                                      fonts into the program (VAR): the font
#                                      itself, or one the build makes of it
#   kelumo_platform_packaging()        how the platform packages the program:
#                                      its folder of packaging/, if any
#   kelumo_platform_packaging_tests()  the checks of that packaging: its file
#                                      of tests/packaging/, if any
#   KELUMO_PLATFORM_PROGRAM_START      how a test starts the program on its own:
#                                      the seconds it may take and Qt's platform
# Tests about one platform live in a folder of that platform's name beside
# the others (tests/x11/), added where it exists.

if(WIN32)
    set(kelumo_default_platform windows)
elseif(EMSCRIPTEN)
    set(kelumo_default_platform web)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(kelumo_default_platform x11)
else()
    set(kelumo_default_platform none)
endif()
set(KELUMO_PLATFORM ${kelumo_default_platform} CACHE STRING "The platform folder of screens/platform/ to build")
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/${KELUMO_PLATFORM}/Platform.cmake)
    message(FATAL_ERROR "KELUMO_PLATFORM=${KELUMO_PLATFORM} has no folder in ${CMAKE_CURRENT_LIST_DIR}")
endif()

# Builds the fonts the program carries into it (under :/fonts/), for a
# platform whose machines may lack the design's font and its free
# substitutes (BuiltInFonts.h).
function(kelumo_build_in_design_fonts)
    set(fonts
        /usr/share/fonts/truetype/noto/NotoNaskhArabicUI-Bold.ttf
        /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf)
    foreach(font IN LISTS fonts)
        if(NOT EXISTS ${font})
            message(FATAL_ERROR "${font} is missing (Debian packages fonts-noto-ui-core, fonts-noto-core)")
        endif()
        get_filename_component(name ${font} NAME)
        kelumo_platform_font(${font} file)
        set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
        list(APPEND files ${file})
    endforeach()
    qt_add_resources(kelumo_screens fonts PREFIX /fonts FILES ${files})
    target_sources(kelumo_screens PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BuiltInFonts.cpp
                                          ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BuiltInFonts.h)
endfunction()

# Builds Qt's own texts in Arabic into the program (under :/translations/),
# for a platform without Qt's catalogue: taken from the build machine's
# Debian package of the same Qt release.
function(kelumo_build_in_qt_texts)
    set(qt_arabic /usr/share/qt6/translations/qtbase_ar.qm)
    if(NOT EXISTS ${qt_arabic})
        message(FATAL_ERROR "${qt_arabic} is missing (Debian package qt6-translations-l10n)")
    endif()
    set_source_files_properties(${qt_arabic} PROPERTIES QT_RESOURCE_ALIAS qtbase_ar.qm)
    qt_add_resources(kelumo_screens translations PREFIX /translations FILES ${qt_arabic})
endfunction()

# The defaults, which a platform's own file may replace: a plain program
# with no resources, in the usual folder of programs, no benchmark of its
# own, the design's fonts carried whole, no package, and a start on Qt's
# offscreen platform within two seconds.
function(kelumo_platform_add_program target)
    qt_add_executable(${target} ${ARGN})
endfunction()
function(kelumo_platform_release target)
    include(GNUInstallDirs)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} BUNDLE DESTINATION .)
endfunction()
function(kelumo_platform_benchmarks)
endfunction()
function(kelumo_platform_font font var)
    set(${var} ${font} PARENT_SCOPE)
endfunction()
function(kelumo_platform_packaging)
endfunction()
function(kelumo_platform_packaging_tests)
endfunction()
set(KELUMO_PLATFORM_PROGRAM_START 2 offscreen)

include(${CMAKE_CURRENT_LIST_DIR}/${KELUMO_PLATFORM}/Platform.cmake)
