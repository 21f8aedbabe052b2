# The Windows package is the setup program that tools/windows/build.sh
# makes into KELUMO_WINDOWS_RELEASE_DIR: it is tried from outside, installed
# into a fresh Wine prefix, started, used and uninstalled.
if(KELUMO_WINDOWS_RELEASE_DIR)
    add_test(NAME packaging.windows_setup
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/blackbox.sh
                     ${KELUMO_WINDOWS_RELEASE_DIR}/Kelumo-${PROJECT_VERSION}-windows-x64-setup.exe
                     ${CMAKE_CURRENT_BINARY_DIR}/blackbox)
else()
    message(STATUS "No packaging tests: KELUMO_WINDOWS_RELEASE_DIR does not say where the setup program is")
endif()

