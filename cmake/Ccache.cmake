# A compiler cache when the machine has one: other presets and other checkouts of the tree
# then rebuild unchanged sources from it. Paths below the source tree are hashed relative to
# it, so two checkouts share their entries.
find_program(CORVALA_CCACHE ccache)
if(CORVALA_CCACHE)
  # NOHASHDIR: debug builds too, whose debug information would otherwise tie each entry to
  # the folder it was built in.
  set(launcher env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 "${CORVALA_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
