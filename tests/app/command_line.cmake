# The console's command line: parsed alone, and answered by the real program.
corvala_add_test(corvala_console_command_line_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp
  LIBS corvala_console_command_line corvala_test_support)
target_compile_definitions(corvala_console_command_line_test PRIVATE
  CORVALA_EXPECTED_VERSION="${PROJECT_VERSION}")

corvala_add_test(corvala_console_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConsoleProgramTest.cpp
  LIBS corvala_test_support)
add_dependencies(corvala_console_program_test corvala-console CorvalaAPI corvala_package_stand_in)
target_compile_definitions(corvala_console_program_test PRIVATE
  CORVALA_CONSOLE_PROGRAM="$<TARGET_FILE:corvala-console>"
  CORVALA_SIM_FILE="$<TARGET_FILE:CorvalaAPI>"
  CORVALA_STAND_IN_DIR="$<TARGET_FILE_DIR:corvala_package_stand_in>"
  CORVALA_EXPECTED_VERSION="${PROJECT_VERSION}")
