# A build folder whose first configure stopped because the compiler was not there yet (run
# before scripts/setup installed it) is configured again once it is: its per-configuration
# flags must then be what a new folder gets, not the empty ones the failed run left in the
# cache (a release build without optimisation that says nothing). Flags the developer empties
# on purpose afterwards stay empty.
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -DGENERATOR=<generator>
#         -DMAKE_PROGRAM=<build tool> -DCXX=<compiler, full path> -P FlagsAfterFailedConfigure.cmake
cmake_minimum_required(VERSION 3.25)
foreach(argument SOURCE WORK GENERATOR MAKE_PROGRAM CXX)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "${argument} not given")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/no-tools")
cmake_path(GET CXX FILENAME cxx_name)
cmake_path(GET CXX PARENT_PATH cxx_dir)

function(configure build_dir result_var output_var)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${build_dir}" -G "${GENERATOR}"
            "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}" -DCMAKE_BUILD_TYPE=Release
            "-DCMAKE_CXX_COMPILER=${cxx_name}" ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# Configures build_dir (extra arguments after the first three), which must succeed, and gives
# the release flags its cache then holds.
function(configured_flags build_dir var what)
  configure("${build_dir}" result output ${ARGN})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: the configure failed:\n${output}")
  endif()
  file(STRINGS "${build_dir}/CMakeCache.txt" line REGEX "^CMAKE_CXX_FLAGS_RELEASE:STRING=")
  if(line STREQUAL "")
    message(FATAL_ERROR "${what}: no CMAKE_CXX_FLAGS_RELEASE in the cache")
  endif()
  string(REGEX REPLACE "^CMAKE_CXX_FLAGS_RELEASE:STRING=" "" value "${line}")
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

set(path "$ENV{PATH}")
set(ENV{PATH} "${cxx_dir}:${path}")
configured_flags("${WORK}/new" expected "a new folder")
if(expected STREQUAL "")
  message(FATAL_ERROR "this compiler has no release flags of its own, nothing to compare")
endif()

# The compiler is not found: the configure stops in project().
set(ENV{PATH} "${WORK}/no-tools")
configure("${WORK}/build" result output)
if(result EQUAL 0)
  message(FATAL_ERROR "configured with no compiler to be found:\n${output}")
endif()

set(ENV{PATH} "${cxx_dir}:${path}")
configured_flags("${WORK}/build" repaired "once the compiler was there")
if(NOT repaired STREQUAL expected)
  message(FATAL_ERROR "release flags after a failed configure: '${repaired}', a new folder's: "
                      "'${expected}'")
endif()

configured_flags("${WORK}/build" emptied "flags emptied on purpose" -DCMAKE_CXX_FLAGS_RELEASE=)
if(NOT emptied STREQUAL "")
  message(FATAL_ERROR "release flags emptied on purpose became '${emptied}'")
endif()
message(STATUS "release flags after a failed configure: '${repaired}', as a new folder's")
