# Run by CPack on the tree it is about to package, after its own strip:
# takes out of each program the .comment and .note sections, as Debian's
# dh_strip does, which plain strip leaves in. The source package has none.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT programs)
    message(FATAL_ERROR "no program to strip in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
foreach(program IN LISTS programs)
    execute_process(COMMAND ${CPACK_KELUMO_STRIP} --remove-section=.comment --remove-section=.note ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
