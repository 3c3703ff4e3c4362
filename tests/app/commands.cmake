# The manual commands and the LED speed test, against the recording fake and the simulated
# library (linked here for its control interface; the console side loads it by name).
corvala_add_test(commands_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ManualCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LedSpeedTestTest.cpp
  LIBS console test_support CorvalaAPI
  THREADS)

if(NOT CORVALA_BUILD_QT)
  return()
endif()

# The UI timer with the original platform's rules, on a real event loop.
corvala_add_test(commands_timer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UiTimerTest.cpp
  LIBS console_ui Qt6::Test)

# The same behaviour through the real window: typed text and mouse clicks.
corvala_add_test(commands_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandsWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/QtTestApp.cpp
  LIBS console_ui test_support CorvalaAPI Qt6::Test)
