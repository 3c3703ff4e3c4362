# Every option and cache setting of the build, defined here once, before the modules that read
# them. The presets (CMakePresets.json) and CI choose among them; nothing else defines one.
# (The cross compiler's CORVALA_MINGW_ARCH is the toolchain file's own: it is read before
# the project starts.)

# What is built.
option(CORVALA_BUILD_TESTS "Build the tests" ON)
option(CORVALA_BUILD_BENCHMARKS "Build the benchmarks" ON)
# The Windows build has no Qt: it is the core, the Win32 window and the simulated library,
# built here with MinGW-w64 and tested under Wine. Every Qt target (the Qt window, the panel)
# is left out there.
if(WIN32)
  set(qt_default OFF)
else()
  set(qt_default ON)
endif()
option(CORVALA_BUILD_QT "Build the Qt window, the panel and their tests" ${qt_default})
# The libFuzzer targets under fuzz/ need Clang.
option(CORVALA_BUILD_FUZZERS "Build the libFuzzer targets (Clang only)" OFF)
if(CORVALA_BUILD_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "CORVALA_BUILD_FUZZERS needs Clang (libFuzzer); use the clang preset")
endif()

# How it is built.
option(CORVALA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(CORVALA_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
set_property(CACHE CORVALA_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")

# The Windows build's tests under Wine.
set(CORVALA_GTEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest sources, which the Windows build compiles (scripts/setup installs them)")
set(CORVALA_WINE_TIME_LIMIT 240 CACHE STRING "Seconds a test program may run under Wine")
set(CORVALA_WINE_SUITE_TIME_LIMIT 1500 CACHE STRING
    "Seconds the Windows build's shared test program may run under Wine")

# What the installed files and the package say about the project.
set(CORVALA_HOMEPAGE "https://corvala.example.org" CACHE STRING
    "The project's home page, named by the package and the AppStream metainfo")
set(CORVALA_SCREENSHOT_URL "${CORVALA_HOMEPAGE}/docs" CACHE STRING
    "Where the AppStream metainfo finds console.png and panel-screenshot.png")
set(CORVALA_MAINTAINER "The Corvala developers <maintainers@corvala.example.org>" CACHE STRING
    "The package's maintainer, as Debian writes it: name <address>")
