# Cross build for Windows with Debian's MinGW-w64 compilers.
#   -DCORVALA_MINGW_ARCH=i686     32-bit (the operations are __stdcall)
#   -DCORVALA_MINGW_ARCH=x86_64   64-bit
# The -posix compilers are used: the default -win32 thread model of this GCC has no
# std::thread or std::mutex. The runtime is linked statically, so a program or DLL needs
# nothing beyond Windows' own DLLs.
set(CORVALA_MINGW_ARCH "x86_64" CACHE STRING "MinGW-w64 target: i686 or x86_64")
# try_compile projects read this file again and need the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVALA_MINGW_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${CORVALA_MINGW_ARCH})
set(mingw_triple ${CORVALA_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
set(CMAKE_OBJDUMP ${mingw_triple}-objdump CACHE FILEPATH "objdump of the target")
set(CMAKE_DLLTOOL ${mingw_triple}-dlltool CACHE FILEPATH "dlltool of the target")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(static_runtime "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${static_runtime}")
