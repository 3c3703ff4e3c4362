# Project-wide warning policy as interface targets: every target of ours links one of them.
# CORVALA_WARNINGS_AS_ERRORS turns every warning into an error; the presets and CI set it.

add_library(corvala_warnings INTERFACE)
target_compile_options(corvala_warnings INTERFACE
  -Wall -Wextra -Werror=switch -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wformat=2)
# C sources (small test libraries) do not understand the C++-only flags.
add_library(corvala_c_warnings INTERFACE)
target_compile_options(corvala_c_warnings INTERFACE -Wall -Wextra)
if(CORVALA_WARNINGS_AS_ERRORS)
  target_compile_options(corvala_warnings INTERFACE -Werror)
  target_compile_options(corvala_c_warnings INTERFACE -Werror)
endif()
