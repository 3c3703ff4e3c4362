# corvala_plain_exports(<target> [DEF <file.def>])
# On 32-bit Windows the device operations are __stdcall, which decorates their exported names
# (Corvala_LED_Set_std@12); the console looks them up under their plain names. This strips the
# decoration from the DLL's export table. A DLL that others link gets DEF, a module-definition
# file naming its exports with their decoration: the import library is then made from it by
# dlltool -k (the linker's own would name the decorated symbols wrongly), so that callers'
# decorated references resolve to the plain exports. Elsewhere this does nothing.
function(corvala_plain_exports target)
  cmake_parse_arguments(ARG "" "DEF" "" ${ARGN})
  if(NOT WIN32 OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    return()
  endif()
  target_link_options(${target} PRIVATE "LINKER:--kill-at")
  if(ARG_DEF)
    find_program(CORVALA_DLLTOOL NAMES ${CMAKE_DLLTOOL} i686-w64-mingw32-dlltool dlltool REQUIRED)
    target_sources(${target} PRIVATE "${ARG_DEF}")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CORVALA_DLLTOOL}" -k -d "${ARG_DEF}" -D "$<TARGET_FILE_NAME:${target}>"
              -l "$<TARGET_LINKER_FILE:${target}>"
      COMMENT "Import library of ${target} from its module definition"
      VERBATIM)
  endif()
endfunction()
