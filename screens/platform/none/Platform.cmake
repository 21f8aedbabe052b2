# A system without a platform of its own: whatever window system Qt opens,
# with none of its particular hints; nothing is packaged.
function(kelumo_platform_screens)
    target_sources(kelumo_screens PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PlatformNone.cpp
                                          ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../Desktop.cpp)
endfunction()

# A Mac's programs with windows are bundles.
function(kelumo_platform_add_program target)
    qt_add_executable(${target} MACOSX_BUNDLE ${ARGN})
endfunction()
