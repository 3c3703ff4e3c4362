# cmake -DSVG=<icon.svg> -DICO=<out.ico> -DRSVG=<rsvg-convert> -DCONVERT=<convert> -P MakeIcon.cmake
# The program's icon from the desktop icon: each size drawn from the SVG, then joined into one
# .ico (16 to 256 pixels, the sizes Explorer and the title bar pick from).
set(sizes 16 24 32 48 64 256)
get_filename_component(dir "${ICO}" DIRECTORY)
set(pngs)
foreach(size IN LISTS sizes)
  set(png "${dir}/icon-${size}.png")
  execute_process(COMMAND "${RSVG}" -w ${size} -h ${size} -o "${png}" "${SVG}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert failed for ${size} pixels")
  endif()
  list(APPEND pngs "${png}")
endforeach()
execute_process(COMMAND "${CONVERT}" ${pngs} "${ICO}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "convert could not write ${ICO}")
endif()
file(REMOVE ${pngs})
