# The panel endpoint, its protocol and rack files, added to the simulated library.
find_package(nlohmann_json 3.10 REQUIRED)

# The protocol and the endpoint's place on disk, shared with corvala-panel.
add_library(corvala_panel_protocol STATIC
  "${CMAKE_CURRENT_LIST_DIR}/PanelProtocol.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/PanelEndpointPath.cpp")
target_include_directories(corvala_panel_protocol PUBLIC "${CMAKE_CURRENT_LIST_DIR}"
                                                         "${PROJECT_SOURCE_DIR}/device")
target_link_libraries(corvala_panel_protocol PRIVATE corvala_warnings)

# Rack files (JSON) read at open time.
add_library(corvala_rack_file STATIC "${CMAKE_CURRENT_LIST_DIR}/RackFile.cpp")
target_include_directories(corvala_rack_file PUBLIC "${CMAKE_CURRENT_LIST_DIR}"
                                                    "${PROJECT_SOURCE_DIR}/device")
target_link_libraries(corvala_rack_file PRIVATE corvala_warnings nlohmann_json::nlohmann_json)

target_link_libraries(CorvalaAPI PRIVATE corvala_panel_protocol corvala_rack_file)

# The endpoint itself and the rack-file choice at open time.
target_sources(CorvalaAPI PRIVATE
  "${CMAKE_CURRENT_LIST_DIR}/PanelEndpoint.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/RackFileChoice.cpp")
