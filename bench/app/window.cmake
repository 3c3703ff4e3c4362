# The live event log of the shown window, fed by the simulated library's thread.
corvala_add_bench(window_log_bench
  SOURCES WindowLogBench.cpp
  LIBS console_ui CorvalaAPI Qt6::Widgets)
add_dependencies(window_log_bench CorvalaAPI)
