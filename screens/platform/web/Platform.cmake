# The browser (WebAssembly): screens are frameless dialogs, which Qt for
# WebAssembly shows at their own size instead of filling the page; the
# browser has none of the design's fonts, so the program carries them as on
# Windows, and Qt's own texts in Arabic. The page loads and starts each
# program (packaging/web/, tools/web/build.sh): its memory starts small and
# grows as it needs. Qt for WebAssembly has no accessibility bridge: the
# program's mirror in the page is one, and turns Qt's accessibility on
# through Qt's platform interface.
function(kelumo_platform_screens)
    target_sources(kelumo_screens PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PlatformWeb.cpp)
    target_link_libraries(kelumo_screens PRIVATE Qt6::GuiPrivate)
    kelumo_build_in_design_fonts()
    kelumo_build_in_qt_texts()
endfunction()

function(kelumo_platform_add_program target)
    qt_add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES QT_WASM_INITIAL_MEMORY 16MB)
    target_link_options(${target} PRIVATE "SHELL:-s ENVIRONMENT=web")
endfunction()

# The site is made of the build's files (tools/web/build.sh): nothing is installed.
function(kelumo_platform_release target)
endfunction()
