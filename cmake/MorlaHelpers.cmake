# morla_add_test(NAME SOURCES a.cpp b.cpp ... [LIBS extra])
# One Qt Test executable per subsystem. Each source holds one or more test classes registered
# with MORLA_TEST(Class); tests/support/testmain.cpp runs them all. The test runs headless and
# with its own settings and config folders, so no test touches the user's real settings.
function(morla_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE morla_testsupport Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}-config;MORLA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
        TIMEOUT 600)
endfunction()
