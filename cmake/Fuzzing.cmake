# The libFuzzer targets under fuzz/ (CORVALA_BUILD_FUZZERS). Only the fuzz targets are
# instrumented: each compiles the sources it exercises into itself, so the fuzzer sees their
# coverage while the libraries and tests of the same build stay plain.

# corvala_add_fuzzer(<name> SOURCES ... [HEADERS_OF ...] [LIBS ...]): one libFuzzer program.
# SOURCES holds the harness and the sources under test; HEADERS_OF names the libraries whose
# public include paths and own compile definitions they need (without linking their
# uninstrumented objects); LIBS are
# linked as they are (header-only targets, system libraries).
function(corvala_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS_OF;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            -fno-omit-frame-pointer)
  # Optimised even in a debug build: a fuzzer's worth is the inputs it tries per second.
  target_compile_options(${name} PRIVATE ${flags} -O1)
  target_link_options(${name} PRIVATE ${flags})
  foreach(lib IN LISTS ARG_HEADERS_OF)
    target_include_directories(${name} PRIVATE
      $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>)
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} corvala_warnings)
endfunction()
