# corvala_add_test(<name> SOURCES ... [LIBS ...] [THREADS])
# One GoogleTest program; its cases are found at test time. THREADS labels the cases that
# cross threads, which the ThreadSanitizer run selects. Parameterised rows are named, so the
# names are kept plain rather than spelling out each value.
# In the Windows cross build the program is one test of its own, run whole under Wine
# (starting Wine once per case would cost many times the run), with a time limit.
set(CORVALA_WINE_TIME_LIMIT 240 CACHE STRING "Seconds a test program may run under Wine")
function(corvala_add_test name)
  cmake_parse_arguments(ARG "THREADS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                        corvala_warnings Threads::Threads)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  set(labels unit)
  if(ARG_THREADS)
    list(APPEND labels threads)
  endif()
  if(CORVALA_WINE_RUN)
    add_test(NAME ${name} COMMAND ${CORVALA_WINE_RUN} ${CORVALA_WINE_TIME_LIMIT}
                                  "$<TARGET_FILE:${name}>")
    math(EXPR ctest_limit "${CORVALA_WINE_TIME_LIMIT} + 30")
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" FIXTURES_REQUIRED corvala_wine
                                            TIMEOUT ${ctest_limit})
    set_property(GLOBAL APPEND PROPERTY CORVALA_TEST_PROGRAMS ${name})
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # The discovery flattens list values in PROPERTIES ("LABELS unit threads" would make
  # "threads" a property name), so the labels are set by a script of their own that CTest
  # runs after the discovered tests are defined.
  set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  file(WRITE "${labels_file}"
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
endfunction()
