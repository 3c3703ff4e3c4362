# The console window, its lifecycle, details view and live event log; the simulator link.
corvala_add_test(fpcuser_test
  SOURCES FPCuserTest.cpp
  LIBS platform)

if(NOT CORVALA_BUILD_QT)
  return()
endif()

set(window_support QtTestApp.cpp LeakSuppressions.cpp)

corvala_add_test(window_test
  SOURCES WindowLayoutTest.cpp WindowFakeTest.cpp WindowDetailsTest.cpp ${window_support}
  LIBS console_ui test_support Qt6::Test)

corvala_add_test(window_sim_test
  SOURCES WindowSimTest.cpp ${window_support}
  LIBS console_ui CorvalaAPI Qt6::Test)
add_dependencies(window_sim_test CorvalaAPI)

# Switch events arrive on the simulated library's thread.
corvala_add_test(window_log_test THREADS
  SOURCES EventLogTest.cpp ${window_support}
  LIBS console_ui CorvalaAPI Qt6::Test)
add_dependencies(window_log_test CorvalaAPI)
