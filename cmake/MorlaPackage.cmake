# What makes Morla a Linux program beside its binaries: the manual pages, made from the
# programs' own --help; bash completion; the AppStream metainfo; the package's documents; and
# the Debian package, which "cpack -G DEB" in the build folder makes from the install rules.

set(MORLA_HOMEPAGE "https://vorne.example/morla" CACHE STRING
    "Morla's web page, named by the package and the AppStream metainfo")
set(MORLA_SCREENSHOT_URL "${MORLA_HOMEPAGE}/screenshots" CACHE STRING
    "Where the metainfo's screenshots are published (the metainfo-screenshots target makes them)")
set(MORLA_PACKAGE_MAINTAINER "Morla maintainers <morla@vorne.example>" CACHE STRING
    "The Debian package's Maintainer field")
set(MORLA_LICENSE "LicenseRef-proprietary" CACHE STRING
    "Morla's licence as an SPDX expression, for the metainfo and the copyright file")
set(MORLA_LICENSE_TEXT "All rights reserved." CACHE STRING
    "The licence's text (or where it is found), for the copyright file")
set(MORLA_COPYRIGHT "2026 Vorne" CACHE STRING "The copyright file's Copyright field")

set(morla_packaging ${PROJECT_SOURCE_DIR}/resources/packaging)
set(morla_docdir ${CMAKE_INSTALL_DATADIR}/doc/morla)

# Manual pages, made from what "morla --help" and "morla-cli --help" print (and --version), with
# the sections the help has no place for from resources/man/<program>.sections. The build runs
# the programs, so a page cannot say other than the program it describes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(morla_man_dir ${PROJECT_BINARY_DIR}/man)
set(morla_man_pages)
foreach(program IN ITEMS morla morla-cli)
    set(page ${morla_man_dir}/${program}.1)
    add_custom_command(
        OUTPUT ${page} ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${morla_man_dir}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/manpage.py
                $<TARGET_FILE:${program}> --name ${program}
                --extra ${PROJECT_SOURCE_DIR}/resources/man/${program}.sections
                --output ${page} --gzip
        DEPENDS ${program} ${PROJECT_SOURCE_DIR}/scripts/manpage.py
                ${PROJECT_SOURCE_DIR}/resources/man/${program}.sections
        COMMENT "Making the manual page ${program}(1) from its --help"
        VERBATIM)
    list(APPEND morla_man_pages ${page} ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(manpages ALL DEPENDS ${morla_man_pages})

# Bash completion: one file for both programs, loaded by bash-completion under either name.
install(FILES resources/completion/morla-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES resources/completion/morla-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME morla)

# The long description, written once: the package's and the metainfo's (its paragraphs, each
# as one <p>).
file(READ ${morla_packaging}/description.txt MORLA_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${morla_packaging}/description.txt)
string(STRIP "${MORLA_DESCRIPTION}" MORLA_DESCRIPTION)
string(REPLACE "&" "&amp;" xml "${MORLA_DESCRIPTION}")
string(REPLACE "<" "&lt;" xml "${xml}")
string(REPLACE ">" "&gt;" xml "${xml}")
string(REGEX REPLACE "\n\n+" "</p>\n    <p>" xml "${xml}")
string(REGEX REPLACE "([^>])\n" "\\1 " xml "${xml}")
set(MORLA_METAINFO_DESCRIPTION "    <p>${xml}</p>")
configure_file(${morla_packaging}/org.vorne.morla.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/org.vorne.morla.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/org.vorne.morla.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The screenshots the metainfo names, as the screenshot tool makes them, in
# <build>/metainfo-screenshots for publishing at MORLA_SCREENSHOT_URL.
if(TARGET screenshots)
    add_custom_target(metainfo-screenshots
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:screenshots> ${PROJECT_BINARY_DIR}/metainfo-screenshots
        DEPENDS screenshots
        COMMENT "Making the screenshots that the metainfo names"
        VERBATIM)
endif()

# The package's documents: the copyright file and the changelog, which Debian's tools look for.
# The changelog's date is SOURCE_DATE_EPOCH's when it is set; gzip -n keeps no name or time.
configure_file(${morla_packaging}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
string(TIMESTAMP MORLA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${morla_packaging}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
find_program(MORLA_GZIP gzip REQUIRED)
execute_process(COMMAND ${MORLA_GZIP} -9nc ${PROJECT_BINARY_DIR}/packaging/changelog
                OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${morla_docdir})

# The Debian package: "cpack -G DEB" in the build folder. dpkg-shlibdeps computes the
# dependencies from the binaries; the files are stripped of their debugging information.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morla)
set(CPACK_PACKAGE_VENDOR Vorne)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MORLA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "qualitative analysis of text documents")
set(CPACK_PACKAGE_DESCRIPTION "${MORLA_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MORLA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MORLA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
