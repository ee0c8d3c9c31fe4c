# Installs the build into PREFIX and checks the result. Run by ctest as install_layout.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

# Every file installed, as the build configured the folders (GNUInstallDirs): nothing missing,
# nothing more. The Debian package holds these under /usr.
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
    ${DATADIR}/icons/hicolor/256x256/apps/morla.png
    ${DATADIR}/metainfo/org.vorne.morla.metainfo.xml
    ${MANDIR}/man1/morla.1.gz
    ${MANDIR}/man1/morla-cli.1.gz
    ${DATADIR}/bash-completion/completions/morla
    ${DATADIR}/bash-completion/completions/morla-cli
    ${DATADIR}/doc/morla/copyright
    ${DATADIR}/doc/morla/changelog.gz)
foreach(f IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${f}")
        message(FATAL_ERROR "not installed: ${f}")
    endif()
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(REMOVE_ITEM installed ${expected})
if(installed)
    message(FATAL_ERROR "installed, but not in the expected list: ${installed}")
endif()

# morla answers --version and --help without a display (and without Qt's platform chosen for
# it), through the link in bin.
set(headless ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
              --unset=QT_QPA_PLATFORM)
foreach(program IN ITEMS morla morla-cli)
    execute_process(COMMAND ${headless} "${PREFIX}/${BINDIR}/${program}" --version
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "^(Morla|morla-cli) ${VERSION}\n$")
        message(FATAL_ERROR "${program} --version without a display: exit ${rc}, said: ${out}${err}")
    endif()
    execute_process(COMMAND ${headless} "${PREFIX}/${BINDIR}/${program}" --help
                    RESULT_VARIABLE rc OUTPUT_VARIABLE help_${program} ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT help_${program} MATCHES "^Usage: [^\n]*${program} ")
        message(FATAL_ERROR "${program} --help without a display: exit ${rc}, said: ${help_${program}}${err}")
    endif()
endforeach()
# The program started through the link in bin finds its help document beside itself.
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

# The manual pages read with man: no complaint from the formatter, every option and subcommand
# of the help in its page, and no folder of whoever built them.
foreach(program IN ITEMS morla morla-cli)
    if(NOT MAN)
        message(STATUS "man is not installed; the manual pages were not read")
        break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=100 LC_ALL=C.UTF-8
                            "${MAN}" --warnings -l -P cat "${PREFIX}/${MANDIR}/man1/${program}.1.gz"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR err OR NOT page MATCHES "NAME\n +${program} - [a-z]")
        message(FATAL_ERROR "man -l ${program}.1.gz: exit ${rc}, said:\n${err}\n${page}")
    endif()
    string(REGEX MATCHALL "\n  ([-a-z][-a-z, ]*[a-z])" terms "${help_${program}}")
    list(LENGTH terms count)
    if(count LESS 3)
        message(FATAL_ERROR "${program} --help lists only ${count} options and subcommands")
    endif()
    foreach(term IN LISTS terms)
        string(STRIP "${term}" term)
        string(FIND "${page}" "\n       ${term}" at)
        if(at LESS 0)
            message(FATAL_ERROR "${program}(1) lacks \"${term}\", which ${program} --help has:\n${page}")
        endif()
    endforeach()
    if(NOT "$ENV{HOME}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "/")
        string(FIND "${page}" "$ENV{HOME}/" at)
        if(at GREATER_EQUAL 0)
            message(FATAL_ERROR "${program}(1) names the home folder $ENV{HOME}:\n${page}")
        endif()
    endif()
endforeach()

# The metainfo is valid, and every screenshot it names is one the screenshot tool makes.
file(READ "${PREFIX}/${DATADIR}/metainfo/org.vorne.morla.metainfo.xml" metainfo)
string(REGEX MATCHALL "<image>[^<]*</image>" images "${metainfo}")
if(NOT images)
    message(FATAL_ERROR "the metainfo names no screenshot")
endif()
if(SCREENSHOTS)
    execute_process(COMMAND "${SCREENSHOTS}" "${PREFIX}/screenshots"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    foreach(image IN LISTS images)
        string(REGEX REPLACE ".*/([^/<]*)</image>" "\\1" name "${image}")
        if(NOT EXISTS "${PREFIX}/screenshots/${name}")
            message(FATAL_ERROR "the metainfo names ${name}, which the screenshot tool did not make (exit ${rc}): ${err}")
        endif()
    endforeach()
    file(REMOVE_RECURSE "${PREFIX}/screenshots")
endif()
if(APPSTREAMCLI)
    execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net
                            "${PREFIX}/${DATADIR}/metainfo/org.vorne.morla.metainfo.xml"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate:\n${out}")
    endif()
else()
    message(STATUS "appstreamcli is not installed; the metainfo was not validated")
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
