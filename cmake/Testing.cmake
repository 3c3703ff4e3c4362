# corvala_add_test(<name> SOURCES ... [LIBS ...] [THREADS])
# One GoogleTest program; its cases are found at test time. THREADS labels the cases that
# cross threads, which the ThreadSanitizer run selects.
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
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
