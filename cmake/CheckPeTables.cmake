# Reads Windows programs' and DLLs' tables with objdump -p and checks them (a test script):
#   cmake -DOBJDUMP=<objdump> -DMODE=imports -DFILES=<a|b|...> -P CheckPeTables.cmake
#     every DLL a file imports is one of Windows' own (or the simulated CorvalaAPI.dll, which
#     tests link): the runtime is linked in statically.
#   cmake -DOBJDUMP=<objdump> -DMODE=exports -DFILES=<CorvalaAPI.dll> -P CheckPeTables.cmake
#     the DLL exports the sixteen device operations under their plain names (no stdcall
#     decoration), and besides them only the control interface (CorvalaSim_*).
cmake_minimum_required(VERSION 3.25)

# Windows' own DLLs that a MinGW-w64 program may import.
set(system_dlls advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll
                msvcrt.dll ntdll.dll ole32.dll oleacc.dll oleaut32.dll shell32.dll user32.dll
                winmm.dll ws2_32.dll)
set(operations
  Corvala_OpenControllers_std Corvala_GetDeviceList_std Corvala_Bind_std
  Corvala_GetBoardInfo_std Corvala_Switch_Enable_Callback_std Corvala_LED_Enable_std
  Corvala_7Segment_Enable_std Corvala_Analog_Enable_std Corvala_Brightness_Enable_std
  Corvala_LED_Set_std Corvala_7Segment_Display_std Corvala_Dataline_Set_std
  Corvala_Brightness_Set_std Corvala_Analog_GetValue_std Corvala_UnBind_std
  Corvala_CloseControllers_std)

string(REPLACE "|" ";" FILES "${FILES}")
set(failures "")
foreach(file IN LISTS FILES)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${file}: objdump failed (${rc})\n")
    continue()
  endif()
  if(MODE STREQUAL "imports")
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
    if(NOT imports)
      string(APPEND failures "${file}: no import table found\n")
    endif()
    foreach(line IN LISTS imports)
      string(REGEX REPLACE "DLL Name: " "" dll "${line}")
      string(STRIP "${dll}" dll)
      string(TOLOWER "${dll}" lower)
      if(NOT lower IN_LIST system_dlls AND NOT dll STREQUAL "CorvalaAPI.dll")
        string(APPEND failures "${file}: imports ${dll}, which is not Windows' own\n")
      endif()
    endforeach()
    list(LENGTH imports count)
    message(STATUS "${file}: ${count} imported DLLs, all Windows' own")
  elseif(MODE STREQUAL "exports")
    # Lines "\t[   3] Name"; the brackets go first, as CMake lists treat them specially.
    string(REGEX MATCH "Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" table "${dump}")
    string(REPLACE "[" " " table "${table}")
    string(REPLACE "]" " " table "${table}")
    string(REGEX MATCHALL "[0-9]+ +[^ \t\n]+" entries "${table}")
    set(names "")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^[0-9]+ +" "" name "${entry}")
      list(APPEND names "${name}")
    endforeach()
    foreach(op IN LISTS operations)
      if(NOT op IN_LIST names)
        string(APPEND failures "${file}: does not export ${op}\n")
      endif()
    endforeach()
    foreach(name IN LISTS names)
      if(NOT name IN_LIST operations AND NOT name MATCHES "^CorvalaSim_[A-Za-z]+$")
        string(APPEND failures "${file}: exports ${name}\n")
      endif()
    endforeach()
    list(LENGTH names count)
    message(STATUS "${file}: ${count} exports")
  else()
    message(FATAL_ERROR "MODE must be imports or exports")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
