# The LED speed test: one tick over a large simulated board, and the window's click latency
# while the test runs at 1 ms. Both link the simulated library for its control interface;
# the console side loads it by name as the program does.
corvala_add_bench(commands_tick_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandsBench.cpp
  LIBS console CorvalaAPI)

corvala_add_bench(commands_window_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandsWindowBench.cpp
  LIBS console_ui CorvalaAPI Qt6::Test)
