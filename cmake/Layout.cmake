# The build tree is laid out as an installation: programs in bin/, the simulated device
# library in its private directory (below), so the console finds it by the same rule in
# both. No run path of ours leads there: the loader's own search is for the board maker's
# library alone.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
# Only the exported device API is visible from shared libraries.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# The programs' directory and the simulated device library's private directory, relative to
# the install prefix (and to the build tree); the system's loader never searches the latter
# by itself. The console looks for the library at CORVALA_PRIVATE_LIBRARY_DIR from its own
# directory.
set(CORVALA_BINDIR "bin")
set(CORVALA_PRIVATE_LIBDIR "lib/corvala")
file(RELATIVE_PATH CORVALA_PRIVATE_LIBRARY_DIR "/${CORVALA_BINDIR}" "/${CORVALA_PRIVATE_LIBDIR}")
