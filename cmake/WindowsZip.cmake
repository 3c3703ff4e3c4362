# The Windows zip, dist/corvala-console-<version>-windows-<x86|x64>.zip in the build tree: the
# console, the board panel, the simulated CorvalaAPI.dll beside them, a README.txt, the
# rack-file format and the example racks, at the top of the zip, so that unpacking it anywhere
# gives a console (and a panel) that run, on the example racks too. Made with CMake's own zip
# writer.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CORVALA_WINDOWS_ARCH x64)
  set(CORVALA_WINDOWS_BITS 64)
else()
  set(CORVALA_WINDOWS_ARCH x86)
  set(CORVALA_WINDOWS_BITS 32)
endif()
set(CORVALA_WINDOWS_ZIP_NAME
    "corvala-console-${PROJECT_VERSION}-windows-${CORVALA_WINDOWS_ARCH}.zip")
set(CORVALA_WINDOWS_ZIP "${PROJECT_BINARY_DIR}/dist/${CORVALA_WINDOWS_ZIP_NAME}")

# Windows' editors want CRLF.
set(readme "${CORVALA_GENERATED_DIR}/windows/README.txt")
configure_file("${PROJECT_SOURCE_DIR}/data/windows/README.txt.in" "${readme}" @ONLY
               NEWLINE_STYLE CRLF)

file(GLOB CORVALA_EXAMPLE_RACKS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/examples/*.json")
set(rack_doc "${PROJECT_SOURCE_DIR}/docs/rack-files.md")

set(stage "${PROJECT_BINARY_DIR}/dist/stage-${CORVALA_WINDOWS_ARCH}")
set(strip_commands "")
if(CMAKE_STRIP)
  set(strip_commands COMMAND "${CMAKE_STRIP}" --strip-unneeded "${stage}/corvala-console.exe"
                              "${stage}/corvala-panel.exe" "${stage}/CorvalaAPI.dll")
endif()
add_custom_command(
  OUTPUT "${CORVALA_WINDOWS_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${stage}" "${CORVALA_WINDOWS_ZIP}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${stage}"
  COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:corvala-console>"
          "$<TARGET_FILE:corvala-panel>" "$<TARGET_FILE:corvala_sim>" "${readme}" "${rack_doc}"
          "${stage}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${stage}/examples"
  COMMAND "${CMAKE_COMMAND}" -E copy ${CORVALA_EXAMPLE_RACKS} "${stage}/examples"
  ${strip_commands}
  COMMAND "${CMAKE_COMMAND}" -E chdir "${stage}" "${CMAKE_COMMAND}" -E tar cf
          "${CORVALA_WINDOWS_ZIP}" --format=zip corvala-console.exe corvala-panel.exe
          CorvalaAPI.dll README.txt rack-files.md examples
  DEPENDS corvala-console corvala-panel corvala_sim "${readme}" "${rack_doc}"
          ${CORVALA_EXAMPLE_RACKS}
  COMMENT "Zipping ${CORVALA_WINDOWS_ZIP_NAME}"
  VERBATIM)
add_custom_target(corvala_windows_zip ALL DEPENDS "${CORVALA_WINDOWS_ZIP}")
