# A Windows build made on this Linux machine (cmake/MinGW-w64.toolchain.cmake): what it takes
# from the build machine, and how its tests run under Wine.

# The header-only JSON library, staged on its own: its package would add the build machine's
# /usr/include to the cross compiler's search.
find_path(CORVALA_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(CORVALA_HOST_JSON_CONFIG nlohmann_jsonConfig.cmake
          PATHS /usr/share/cmake/nlohmann_json /usr/lib/cmake/nlohmann_json
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(corvala_deps "${CMAKE_BINARY_DIR}/deps")
file(COPY "${CORVALA_HOST_JSON_INCLUDE}/nlohmann" DESTINATION "${corvala_deps}/include")
file(COPY "${CORVALA_HOST_JSON_CONFIG}/" DESTINATION "${corvala_deps}/share/cmake/nlohmann_json")
set(nlohmann_json_DIR "${corvala_deps}/share/cmake/nlohmann_json" CACHE PATH "" FORCE)

# corvala_windows_gtest(): GoogleTest has no MinGW package; build it here from the sources
# Debian's googletest package installs; its own CMake files name the targets as its package
# would (GTest::gtest, GTest::gmock, ...).
macro(corvala_windows_gtest)
  if(NOT EXISTS "${CORVALA_GTEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${CORVALA_GTEST_SOURCE} (scripts/setup installs them)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("${CORVALA_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endmacro()

# corvala_wine_tests(): every test program runs under Wine in a prefix of its own, linked from
# one template that the fixture below makes fresh for each test run and removes afterwards.
# The scripts pick the architecture's own Wine loader (cmake/wine-env.sh); where it cannot run
# here (32-bit code on a machine that runs none), the prefix and every program report a skip.
function(corvala_wine_tests)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(arch win64)
  else()
    set(arch win32)
  endif()
  set(template "${CMAKE_BINARY_DIR}/wine-template")
  add_test(NAME corvala_wine_prefix
           COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh" "${template}" ${arch})
  add_test(NAME corvala_wine_prefix_removal COMMAND "${CMAKE_COMMAND}" -E rm -rf "${template}")
  # Under emulation a new 32-bit prefix takes minutes.
  set_tests_properties(corvala_wine_prefix PROPERTIES FIXTURES_SETUP corvala_wine TIMEOUT 900
                                                      SKIP_RETURN_CODE 77)
  set_tests_properties(corvala_wine_prefix_removal PROPERTIES FIXTURES_CLEANUP corvala_wine)
  set(CORVALA_WINE_RUN sh "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh" "${template}" PARENT_SCOPE)
  # Once every test part is known: the one program of those that share a process, then the
  # tables of what was built.
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL corvala_windows_suite)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL corvala_windows_table_tests)
endfunction()

# The simulated DLL's export table, and the import tables of it, the console and every test
# program.
function(corvala_windows_table_tests)
  get_property(programs GLOBAL PROPERTY CORVALA_TEST_PROGRAMS)
  set(files "$<TARGET_FILE:corvala_sim>")
  # The console itself, which ships.
  if(TARGET corvala-console)
    string(APPEND files "|$<TARGET_FILE:corvala-console>")
  endif()
  foreach(program IN LISTS programs)
    string(APPEND files "|$<TARGET_FILE:${program}>")
  endforeach()
  set(check "${PROJECT_SOURCE_DIR}/cmake/CheckPeTables.cmake")
  add_test(NAME corvala_windows_sim_exports
           COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" -DMODE=exports
                   "-DFILES=$<TARGET_FILE:corvala_sim>" -P "${check}")
  add_test(NAME corvala_windows_imports
           COMMAND "${CMAKE_COMMAND}" "-DOBJDUMP=${CMAKE_OBJDUMP}" -DMODE=imports
                   "-DFILES=${files}" -P "${check}")
  set_tests_properties(corvala_windows_sim_exports corvala_windows_imports PROPERTIES LABELS unit)
endfunction()
