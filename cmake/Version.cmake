# One version for the whole project: CMake's project version. The programs print it from a
# header generated into the build tree; the package takes it from the same variable.
set(CORVALA_GENERATED_DIR "${PROJECT_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/CorvalaVersion.h.in"
               "${CORVALA_GENERATED_DIR}/CorvalaVersion.h" @ONLY)
add_library(corvala_version INTERFACE)
target_include_directories(corvala_version INTERFACE "${CORVALA_GENERATED_DIR}")

# The day this version was released, for the AppStream metainfo, the man pages and the
# Debian changelog (which wants it as RFC 2822). Changed together with the project version.
set(CORVALA_RELEASE_DATE "2026-12-16")
set(CORVALA_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 00:00:00 +0000")
