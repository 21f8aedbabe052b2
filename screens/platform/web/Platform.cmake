# The browser (WebAssembly): screens are frameless dialogs, which Qt for
# WebAssembly shows at their own size instead of filling the page; the
# browser has none of the design's fonts, so the program carries them as on
# Windows, cut down to what it can show, and Qt's own texts in Arabic. The
# page loads and starts each program (packaging/web/, tools/web/build.sh):
# its memory starts small and grows as it needs. Qt for WebAssembly has no
# accessibility bridge: the program's mirror in the page is one, and turns
# Qt's accessibility on through Qt's platform interface.
#
# One helper of the page a class of its own, its JavaScript beside it, which
# every program that links kelumo_screens links as emscripten's JavaScript
# libraries: contract.js first, with the names the page, the program and
# the tests share.
function(kelumo_platform_screens)
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    target_sources(kelumo_screens PRIVATE
        ${here}/PlatformWeb.cpp
        ${here}/FirstFrameWatch.cpp ${here}/FirstFrameWatch.h
        ${here}/PageMirror.cpp ${here}/PageMirror.h
        ${here}/PageScreensView.cpp ${here}/PageScreensView.h
        ${here}/PageTextField.cpp ${here}/PageTextField.h)
    target_link_libraries(kelumo_screens PRIVATE Qt6::GuiPrivate)
    set(scripts ${here}/contract.js ${here}/FirstFrameWatch.js ${here}/PageMirror.js ${here}/PageTextField.js)
    foreach(script IN LISTS scripts)
        target_link_options(kelumo_screens INTERFACE "SHELL:--js-library ${script}")
    endforeach()
    set_property(TARGET kelumo_screens APPEND PROPERTY INTERFACE_LINK_DEPENDS ${scripts})
    kelumo_build_in_design_fonts()
    kelumo_build_in_qt_texts()
endfunction()

function(kelumo_platform_add_program target)
    qt_add_executable(${target} ${ARGN})
    set_target_properties(${target} PROPERTIES QT_WASM_INITIAL_MEMORY 16MB)
    target_link_options(${target} PRIVATE "SHELL:-s ENVIRONMENT=web")
    # Every byte is downloaded before the program starts: linked for size (-Os
    # compiles, -Oz links), and binaryen's -Oz once more over the linked
    # program, which finds some 30 KB that the link's own pass leaves.
    if(CMAKE_BUILD_TYPE STREQUAL MinSizeRel)
        target_link_options(${target} PRIVATE -Oz)
        find_program(KELUMO_WASM_OPT wasm-opt REQUIRED)
        set(wasm $<TARGET_FILE_DIR:${target}>/${target}.wasm)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${KELUMO_WASM_OPT} -Oz ${wasm} -o ${wasm}
            VERBATIM)
    endif()
endfunction()

# The design's fonts, cut down to the Unicode blocks the program can show:
# its texts and Qt's (Arabic, its digits and punctuation), and what a pupil
# may type or paste into the answer box (Latin, its accents, punctuation,
# currency signs, the replacement character). Each block is kept whole, with
# every glyph, layout feature and hint it needs, so that what is drawn stays
# the same; the fonts' other scripts stay out of the download.
function(kelumo_platform_font font var)
    find_program(KELUMO_PYFTSUBSET pyftsubset REQUIRED)
    get_filename_component(name ${font} NAME)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/fonts/${name})
    set(blocks
        U+0000-017F U+0300-036F
        U+0600-06FF U+0750-077F U+08A0-08FF
        U+2000-206F U+20A0-20CF U+25A0-25FF U+2E00-2E7F
        U+FB50-FDFF U+FE70-FEFF U+FFF0-FFFF)
    list(JOIN blocks , unicodes)
    add_custom_command(OUTPUT ${file}
        COMMAND ${KELUMO_PYFTSUBSET} ${font} --output-file=${file} --unicodes=${unicodes}
                --layout-features=* --notdef-outline --glyph-names --legacy-cmap --symbol-cmap
                --name-IDs=* --name-languages=* --name-legacy --no-prune-unicode-ranges
        DEPENDS ${font}
        COMMENT "Cutting down ${name}"
        VERBATIM)
    set(${var} ${file} PARENT_SCOPE)
endfunction()

# The site is made of the build's files (tools/web/build.sh): nothing is installed.
function(kelumo_platform_release target)
endfunction()
