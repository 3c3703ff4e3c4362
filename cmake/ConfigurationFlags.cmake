# A first configure that stopped before it found a compiler (run before scripts/setup had
# installed it, say) leaves the per-configuration flags in the cache empty, and every later
# configure of that folder keeps them: a release build without optimisation and a debug build
# without debug information, with nothing to say so. On a folder's first configure that gets
# past project(), flags that are empty where the compiler has defaults get those defaults.
# Later configures leave them as they are, so flags emptied on purpose stay empty.
if(NOT CORVALA_CONFIGURATION_FLAGS_CHECKED)
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  foreach(lang IN LISTS languages)
    foreach(config IN ITEMS DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
      set(var CMAKE_${lang}_FLAGS_${config})
      string(STRIP "${${var}_INIT}" defaults)
      if("${${var}}" STREQUAL "" AND NOT defaults STREQUAL "")
        set(${var} "${defaults}" CACHE STRING
            "Flags used by the ${lang} compiler during ${config} builds." FORCE)
        message(STATUS "${var} was left empty by an earlier configure: now '${defaults}'")
      endif()
    endforeach()
  endforeach()
  set(CORVALA_CONFIGURATION_FLAGS_CHECKED ON CACHE INTERNAL
      "The per-configuration flags were checked on this folder's first configure")
endif()
