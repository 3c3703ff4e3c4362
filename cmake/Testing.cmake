# corvala_add_test(<name> SOURCES ... [LIBS ...] [THREADS])
# One GoogleTest program; its cases are found at test time. THREADS labels the cases that
# cross threads, which the ThreadSanitizer run selects. Parameterised rows are named, so the
# names are kept plain rather than spelling out each value.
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
