# The Windows zip, unpacked into an empty folder and started there under Wine (see
# windows-zip-run.sh).
if(TARGET corvala_windows_zip)
  add_test(NAME corvala_windows_zip
           COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/windows-zip-run.sh" "${CMAKE_COMMAND}"
                   "${PROJECT_BINARY_DIR}/wine-template" "${CORVALA_WINDOWS_ZIP}"
                   "${PROJECT_VERSION}" "${PROJECT_SOURCE_DIR}/examples")
  set_tests_properties(corvala_windows_zip PROPERTIES FIXTURES_REQUIRED corvala_wine
                                                      LABELS package TIMEOUT 600
                                                      SKIP_RETURN_CODE 77)
endif()
