# corvala_add_bench(<name> SOURCES ... [LIBS ...]): one benchmark program under bench/, built on
# Google Benchmark, or on our own timing harness (bench/harness) in the Windows cross build,
# which has no Google Benchmark.
function(corvala_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${CORVALA_BENCHMARK_LIBRARY} corvala_warnings
                                        corvala_sanitizers Threads::Threads)
endfunction()
