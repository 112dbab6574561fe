# Run after a test program is linked: lists its tests and writes one CTest test per suite
# into SUITES_FILE. Suites whose name starts with DISABLED_ are left out, as GoogleTest
# leaves them out.
execute_process(
    COMMAND ${TEST_PROGRAM} --gtest_list_tests
    WORKING_DIRECTORY ${TEST_WORKING_DIRECTORY}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_TARGET}: listing its tests failed (${result}):\n${listing}\n${errors}")
endif()

# A suite line is its name and a dot at the start of a line, perhaps followed by a comment
# ("  # TypeParam = int"); test lines are indented. Lines the program prints before the
# listing have spaces or no final dot.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(text "")
set(count 0)
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
        continue()
    endif()
    set(suite ${CMAKE_MATCH_1})
    if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
        continue()
    endif()
    set(command "[==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==]")
    if(TEST_LAUNCHER)
        set(command "[==[${TEST_LAUNCHER}]==] ${command}")
    endif()
    string(APPEND text "add_test([==[${suite}]==] ${command})\n")
    string(APPEND text "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIRECTORY}]==]")
    if(TEST_LABELS)
        string(APPEND text " LABELS [==[${TEST_LABELS}]==]")
    endif()
    string(APPEND text ")\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${TEST_TARGET}: no test suite found in its listing:\n${listing}")
endif()
file(WRITE ${SUITES_FILE} "${text}")
