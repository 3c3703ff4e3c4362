# corvala_add_test(<name> SOURCES ... [LIBS ...] [THREADS] [OWN_PROCESS])
# One GoogleTest program; its cases are found at test time. THREADS labels the cases that
# cross threads, which the ThreadSanitizer run selects. Parameterised rows are named, so the
# names are kept plain rather than spelling out each value.
# In the Windows cross build every Wine process costs seconds to start, and more where 32-bit
# code runs under emulation. So the test programs there are built into one
# program, corvala_windows_suite, run whole under Wine as one test; <name> is then an object
# library that the rest of the tree can give definitions, include paths and dependencies as
# it would a program. OWN_PROCESS keeps a program of its own there, for tests about the
# process itself: which device library its loader finds from the program's own folder, or one
# that no other test has loaded yet.
function(corvala_add_test name)
  cmake_parse_arguments(ARG "THREADS;OWN_PROCESS" "" "SOURCES;LIBS" ${ARGN})
  set(labels unit)
  if(ARG_THREADS)
    list(APPEND labels threads)
  endif()
  set(common_libs GTest::gtest GTest::gmock corvala_warnings corvala_sanitizers Threads::Threads)
  if(CORVALA_WINE_RUN AND NOT ARG_OWN_PROCESS)
    add_library(${name} OBJECT ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${common_libs})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    set_property(GLOBAL APPEND PROPERTY CORVALA_SUITE_PARTS ${name})
    set_property(GLOBAL APPEND PROPERTY CORVALA_SUITE_LIBS ${ARG_LIBS})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${common_libs} GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  if(CORVALA_WINE_RUN)
    corvala_add_wine_test(${name} ${CORVALA_WINE_TIME_LIMIT} "${labels}")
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

# corvala_add_wine_test(<program> <seconds> <labels>): the program run whole under Wine, with
# a time limit, in the Wine prefix of the test run; skipped where its code cannot run here.
function(corvala_add_wine_test name limit labels)
  add_test(NAME ${name} COMMAND ${CORVALA_WINE_RUN} ${limit} "$<TARGET_FILE:${name}>")
  math(EXPR ctest_limit "${limit} + 30")
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" FIXTURES_REQUIRED corvala_wine
                                          TIMEOUT ${ctest_limit} SKIP_RETURN_CODE 77)
  set_property(GLOBAL APPEND PROPERTY CORVALA_TEST_PROGRAMS ${name})
endfunction()

# The one program of every Windows test part that shares a process (see corvala_add_test).
function(corvala_windows_suite)
  get_property(parts GLOBAL PROPERTY CORVALA_SUITE_PARTS)
  get_property(libs GLOBAL PROPERTY CORVALA_SUITE_LIBS)
  if(NOT parts)
    return()
  endif()
  list(REMOVE_DUPLICATES libs)
  add_executable(corvala_windows_suite)
  target_link_libraries(corvala_windows_suite PRIVATE ${parts} ${libs} GTest::gtest GTest::gmock
                                                      GTest::gtest_main Threads::Threads)
  foreach(part IN LISTS parts)
    # What a part waits for (a DLL it loads, say), the suite waits for.
    get_target_property(deps ${part} MANUALLY_ADDED_DEPENDENCIES)
    if(deps)
      add_dependencies(corvala_windows_suite ${deps})
    endif()
  endforeach()
  corvala_add_wine_test(corvala_windows_suite ${CORVALA_WINE_SUITE_TIME_LIMIT} "unit;threads")
endfunction()
