# Project-wide warning policy as an interface target: every target links it.
add_library(corvala_warnings INTERFACE)
target_compile_options(corvala_warnings INTERFACE
  -Wall -Wextra -Werror -Werror=switch -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wformat=2)
# C sources (small test libraries) do not understand the C++-only flags.
add_library(corvala_c_warnings INTERFACE)
target_compile_options(corvala_c_warnings INTERFACE -Wall -Wextra -Werror)
