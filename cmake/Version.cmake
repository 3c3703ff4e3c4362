# One version for the whole project: CMake's project version. The programs print it from a
# header generated into the build tree; the package takes it from the same variable.
set(CORVALA_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/CorvalaVersion.h.in"
               "${CORVALA_GENERATED_DIR}/CorvalaVersion.h" @ONLY)
add_library(corvala_version INTERFACE)
target_include_directories(corvala_version INTERFACE "${CORVALA_GENERATED_DIR}")
