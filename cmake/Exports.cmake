# corvala_plain_exports(<target> [IMPORT_LIBRARY])
# On 32-bit Windows the device operations are __stdcall, which decorates their exported names
# (Corvala_LED_Set_std@12); the console looks them up under their plain names. This strips the
# decoration from the DLL's export table (--kill-at). With IMPORT_LIBRARY, for a DLL that
# others link: the linker's own import library would then name the decorated symbols wrongly,
# so it is made again by dlltool -k from the module definition the linker writes, with each
# export's decorated name, so that callers' decorated references resolve to the plain exports.
# Elsewhere this does nothing.
function(corvala_plain_exports target)
  cmake_parse_arguments(ARG "IMPORT_LIBRARY" "" "" ${ARGN})
  if(NOT WIN32 OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    return()
  endif()
  target_link_options(${target} PRIVATE "LINKER:--kill-at")
  if(ARG_IMPORT_LIBRARY)
    find_program(CORVALA_DLLTOOL NAMES ${CMAKE_DLLTOOL} i686-w64-mingw32-dlltool dlltool REQUIRED)
    set(written "${CMAKE_CURRENT_BINARY_DIR}/${target}-linker.def")
    set(def "${CMAKE_CURRENT_BINARY_DIR}/${target}.def")
    target_link_options(${target} PRIVATE "LINKER:--output-def,${written}")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" "-DIN=${written}" "-DOUT=${def}"
              -P "${PROJECT_SOURCE_DIR}/cmake/DecoratedDef.cmake"
      COMMAND "${CORVALA_DLLTOOL}" -k -d "${def}" -D "$<TARGET_FILE_NAME:${target}>"
              -l "$<TARGET_LINKER_FILE:${target}>"
      COMMENT "Import library of ${target} for its plain-named exports"
      VERBATIM)
  endif()
endfunction()
