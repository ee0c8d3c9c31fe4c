# morla_add_test(NAME CORE|UI SOURCES a.cpp b.cpp ... [CLI] [LIBS extra])
# One Qt Test executable per area. Each source holds one or more test classes registered with
# MORLA_TEST(Class); the support library's runner runs them all. CORE tests link morla_core only
# and run on a QGuiApplication; UI tests link the windows and run on a QApplication. CLI tests
# run the real morla-cli, whose path they get as MORLA_CLI. Every test runs headless and with its
# own settings and config folders, so no test touches the user's real settings.
function(morla_add_test name)
    cmake_parse_arguments(ARG "CORE;UI;CLI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_UI)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/ui/uimain.cpp)
        target_link_libraries(${name} PRIVATE morla_testsupport_ui)
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/core/coremain.cpp)
        target_link_libraries(${name} PRIVATE morla_testsupport_core)
    endif()
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    if(ARG_CLI)
        add_dependencies(${name} morla-cli)
        target_compile_definitions(${name} PRIVATE MORLA_CLI="$<TARGET_FILE:morla-cli>")
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config;MORLA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
        TIMEOUT 600)
endfunction()
