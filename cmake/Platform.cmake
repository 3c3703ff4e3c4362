# What this platform builds, decided in one place. Linux: the Qt window, corvala-panel and the
# Debian package. Windows, cross-built here with MinGW-w64: the Win32 windows (the console and
# corvala-panel) and the zip, with the tests run under Wine. The folders that only one platform
# has are named by the lists below; the top CMakeLists.txt, app/, tests/ and bench/ add what
# they hold, in this order.
#   CORVALA_PLATFORM_DIRS         beside app/, device/ ... (panel, with its Qt or Win32 window)
#   CORVALA_WINDOW_DIRS           the console's window under app/ and tests/app/ (qt, win32)
#   CORVALA_PLATFORM_TEST_DIRS    under tests/ (panel, package)
#   CORVALA_PLATFORM_BENCH_DIRS   under bench/ (panel)
#   CORVALA_DISTRIBUTION_MODULES  what the built programs are shipped in: the install rules and
#                                 the Debian package, or the Windows zip
# Also: CORVALA_WINDOWS_CROSS, the packages this platform takes (Threads, Qt, GoogleTest,
# Google Benchmark or our harness in CORVALA_BENCHMARK_LIBRARY), and
# corvala_platform_tests(), the platform's part of the test run.

set(CORVALA_WINDOWS_CROSS OFF)
if(WIN32)
  # The Windows console's resources (icon, manifest, version) are compiled by windres.
  enable_language(RC)
  if(CMAKE_CROSSCOMPILING)
    set(CORVALA_WINDOWS_CROSS ON)
    include(WindowsCross)
  endif()
endif()

set(CORVALA_PLATFORM_DIRS)
set(CORVALA_WINDOW_DIRS)
set(CORVALA_PLATFORM_TEST_DIRS)
set(CORVALA_PLATFORM_BENCH_DIRS)
set(CORVALA_DISTRIBUTION_MODULES)
if(CORVALA_BUILD_QT)
  list(APPEND CORVALA_PLATFORM_DIRS panel)
  list(APPEND CORVALA_WINDOW_DIRS qt)
  list(APPEND CORVALA_PLATFORM_TEST_DIRS panel)
  list(APPEND CORVALA_PLATFORM_BENCH_DIRS panel)
  list(APPEND CORVALA_DISTRIBUTION_MODULES Install Packaging)
endif()
if(WIN32)
  list(APPEND CORVALA_WINDOW_DIRS win32)
  # The panel: its window-free core and its native Win32 window, their tests and benchmarks.
  list(APPEND CORVALA_PLATFORM_DIRS panel)
  list(APPEND CORVALA_PLATFORM_TEST_DIRS panel)
  list(APPEND CORVALA_PLATFORM_BENCH_DIRS panel)
endif()
# The package's tests: the Debian package with the Qt programs, or the zip.
if(CORVALA_BUILD_QT OR CORVALA_WINDOWS_CROSS)
  list(APPEND CORVALA_PLATFORM_TEST_DIRS package)
endif()
# Installing and packaging are for the Linux desktop programs; Windows gets a zip.
if(CORVALA_WINDOWS_CROSS AND NOT CORVALA_BUILD_QT)
  list(APPEND CORVALA_DISTRIBUTION_MODULES WindowsZip)
endif()

find_package(Threads REQUIRED)
if(CORVALA_BUILD_QT)
  set(qt_components Core Gui Widgets Network)
  if(CORVALA_BUILD_TESTS OR CORVALA_BUILD_BENCHMARKS)
    # The window tests, the panel tests and the window benchmarks drive widgets through QTest.
    list(APPEND qt_components Test)
  endif()
  find_package(Qt6 REQUIRED COMPONENTS ${qt_components})
endif()
if(CORVALA_BUILD_TESTS OR CORVALA_BUILD_BENCHMARKS)
  # GoogleTest: Debian's package, or built here from its sources for Windows.
  if(CORVALA_WINDOWS_CROSS)
    corvala_windows_gtest()
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
if(CORVALA_BUILD_BENCHMARKS)
  # Debian ships Google Benchmark for Linux only; the Windows benchmarks run on our harness.
  if(CORVALA_WINDOWS_CROSS)
    set(CORVALA_BENCHMARK_LIBRARY corvala_bench_harness)
  else()
    find_package(benchmark REQUIRED)
    set(CORVALA_BENCHMARK_LIBRARY benchmark::benchmark)
  endif()
endif()

# corvala_platform_tests(): what the platform adds to the test run before the tests are
# defined: on Windows, the Wine prefix every test program runs in.
macro(corvala_platform_tests)
  if(CORVALA_WINDOWS_CROSS)
    corvala_wine_tests()
  endif()
endmacro()
