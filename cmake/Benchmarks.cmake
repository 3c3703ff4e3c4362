# corvala_add_bench(<name> SOURCES ... [LIBS ...]): one Google Benchmark program under bench/.
function(corvala_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark corvala_warnings
                                        Threads::Threads)
endfunction()
