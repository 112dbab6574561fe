# One CTest test per GoogleTest suite of a test program, found after each link by listing the
# program's tests. A test process costs about half a second before its first test under the
# sanitizers (registering the instrumented globals, the leak check at exit), so a process per
# suite instead of one per test saves most of that without losing a test's name: a failing
# suite's output names the failing tests.
#
# LABELS are given to every suite of the program; LAUNCHER, a command, runs each suite's
# process (the program and its arguments follow it).
set(KIVMAKER_WRITE_TEST_SUITES ${CMAKE_CURRENT_LIST_DIR}/WriteTestSuites.cmake)

function(kivmaker_add_test_suites target)
    cmake_parse_arguments(ARG "" "LABELS;LAUNCHER" "" ${ARGN})
    set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    add_custom_command(
        TARGET ${target} POST_BUILD
        BYPRODUCTS ${suites_file}
        COMMAND ${CMAKE_COMMAND} -D TEST_PROGRAM=$<TARGET_FILE:${target}> -D TEST_TARGET=${target}
                -D TEST_LABELS=${ARG_LABELS} -D TEST_LAUNCHER=${ARG_LAUNCHER}
                -D TEST_WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D SUITES_FILE=${suites_file}
                -P ${KIVMAKER_WRITE_TEST_SUITES}
        VERBATIM)
    file(WRITE ${include_file}
         "if(EXISTS \"${suites_file}\")\n"
         "    include(\"${suites_file}\")\n"
         "else()\n"
         "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
