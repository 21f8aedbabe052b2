# The installed tree and the Debian package, checked with the tools a
# distribution runs on such files.

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)

set(staging ${CMAKE_CURRENT_BINARY_DIR}/staging)
set(prefix ${staging}/usr)
set(expected ${CMAKE_CURRENT_SOURCE_DIR}/installed-files.txt)

add_test(NAME packaging.install_tree
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install-tree.sh
                 ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${staging} ${expected})
set_tests_properties(packaging.install_tree PROPERTIES FIXTURES_SETUP kelumo_installed)

# The validators pass files with hints and infos; these tests do not.
add_test(NAME packaging.desktop_file_valid
         COMMAND ${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/kelumo.desktop)
set_tests_properties(packaging.desktop_file_valid PROPERTIES FAIL_REGULAR_EXPRESSION "hint|warning|error")
add_test(NAME packaging.metainfo_valid
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/metainfo-valid.sh ${APPSTREAMCLI}
                 ${prefix}/share/metainfo/invalid.kelumo.kelumo.metainfo.xml ${CMAKE_CURRENT_BINARY_DIR}/appstream)
add_test(NAME packaging.entries_agree
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/entries-agree.sh ${prefix} ${PROJECT_VERSION})
add_test(NAME packaging.icon_sizes
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/icon-sizes.sh ${prefix} 16 32 48 64 128 256)
add_test(NAME packaging.installed_program_starts
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/installed-program-starts.sh ${prefix}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(packaging.desktop_file_valid packaging.metainfo_valid packaging.entries_agree
                     packaging.icon_sizes packaging.installed_program_starts
                     PROPERTIES FIXTURES_REQUIRED kelumo_installed)

add_test(NAME packaging.debian_package
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/debian-package.sh
                 ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/deb
                 ${expected} ${PROJECT_VERSION})
add_test(NAME packaging.source_package
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/source-package.sh
                 ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/source
                 ${PROJECT_VERSION})
