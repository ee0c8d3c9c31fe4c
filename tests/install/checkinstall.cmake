# Installs the build into PREFIX and checks the result. Run by ctest as install_layout.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

# The folders as the build configured them (GNUInstallDirs).
set(expected
    ${BINDIR}/morla
    ${BINDIR}/morla-cli
    ${LIBDIR}/morla/morla-cli-text.so
    ${LIBDIR}/morla/morla
    ${LIBDIR}/morla/morla.hlp
    ${LIBDIR}/morla/upgrademorla
    ${DATADIR}/applications/morla.desktop
    ${DATADIR}/icons/hicolor/scalable/apps/morla.svg
    ${DATADIR}/icons/hicolor/48x48/apps/morla.png
    ${DATADIR}/icons/hicolor/128x128/apps/morla.png
    ${DATADIR}/icons/hicolor/256x256/apps/morla.png)
foreach(f IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${f}")
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()

# The program started through the link in bin finds its help document beside itself.
execute_process(COMMAND "${PREFIX}/${BINDIR}/morla" --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^Morla [0-9]")
    message(FATAL_ERROR "bin/morla --version: exit ${rc}, said: ${out}${err}")
endif()
file(REAL_PATH "${PREFIX}/${BINDIR}/morla" program)
get_filename_component(programDir "${program}" DIRECTORY)
if(NOT EXISTS "${programDir}/morla.hlp")
    message(FATAL_ERROR "bin/morla leads to ${program}, which has no morla.hlp beside it")
endif()

# morla-cli loads Qt Core alone at start, and finds its text module in lib/morla for the
# subcommands that read texts.
if(READELF)
    execute_process(COMMAND "${READELF}" -d "${PREFIX}/${BINDIR}/morla-cli"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "libQt6Core" OR out MATCHES "libQt6Gui")
        message(FATAL_ERROR "bin/morla-cli should need Qt Core and not Qt Gui; readelf -d:\n${out}${err}")
    endif()
endif()
file(WRITE "${PREFIX}/notes.txt" "one line\n")
execute_process(COMMAND "${PREFIX}/${BINDIR}/morla-cli" text "${PREFIX}/notes.txt"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^one line\r?\n$")
    message(FATAL_ERROR "bin/morla-cli text: exit ${rc}, said: ${out}${err}")
endif()

if(VALIDATE)
    execute_process(COMMAND "${VALIDATE}" "${PREFIX}/${DATADIR}/applications/morla.desktop"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR out MATCHES "error:")
        message(FATAL_ERROR "desktop-file-validate:\n${out}")
    endif()
else()
    message(STATUS "desktop-file-validate is not installed; the desktop entry was not validated")
endif()
message(STATUS "installed and checked in ${PREFIX}")
