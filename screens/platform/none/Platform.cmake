# A system without a platform of its own: whatever window system Qt opens,
# with none of its particular hints; nothing is packaged.
function(kelumo_platform_screens)
    target_sources(kelumo_screens PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PlatformNone.cpp
                                          ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../Desktop.cpp)
endfunction()
