# What `cmake --install` puts where: the two programs in bin/, the simulated device library in
# a private directory that the system's loader never searches by itself (the console loads it
# from there by absolute path when no other libCorvalaAPI.so is found), the desktop entries,
# icons, AppStream metainfo and man pages in their standard places, and the documentation.
include(GNUInstallDirs)

set(CORVALA_PACKAGE_NAME corvala-console)
set(CORVALA_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/${CORVALA_PACKAGE_NAME}")

set(data_dir "${PROJECT_SOURCE_DIR}/data")
set(generated "${CORVALA_GENERATED_DIR}/data")
set(app_id org.corvala.Console)

# The simulated library's private directory, in the build tree as once installed.
set_target_properties(corvala_sim PROPERTIES LIBRARY_OUTPUT_DIRECTORY
                                            "${PROJECT_BINARY_DIR}/${CORVALA_PRIVATE_LIBDIR}")
install(TARGETS corvala-console corvala-panel RUNTIME DESTINATION "${CORVALA_BINDIR}")
install(TARGETS corvala_sim LIBRARY DESTINATION "${CORVALA_PRIVATE_LIBDIR}")

# Desktop entries and the metainfo, configured with the version and the addresses.
install(FILES "${data_dir}/${app_id}.desktop" "${data_dir}/org.corvala.Panel.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${data_dir}/${app_id}.metainfo.xml.in" "${generated}/${app_id}.metainfo.xml" @ONLY)
install(FILES "${generated}/${app_id}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The icon: the drawing itself, and PNG sizes drawn from it for menus that take no SVG.
install(FILES "${data_dir}/icons/${app_id}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
find_program(CORVALA_RSVG_CONVERT rsvg-convert)
set(generated_files)
if(CORVALA_RSVG_CONVERT)
  foreach(size 16 24 32 48 64 128 256)
    set(png "${generated}/icons/${size}x${size}/${app_id}.png")
    add_custom_command(
      OUTPUT "${png}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${generated}/icons/${size}x${size}"
      COMMAND "${CORVALA_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}"
              "${data_dir}/icons/${app_id}.svg"
      DEPENDS "${data_dir}/icons/${app_id}.svg"
      COMMENT "Drawing the ${size}x${size} icon")
    list(APPEND generated_files "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
else()
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin): installing the SVG icon only")
endif()

# Man pages and the Debian changelog, gzipped the way Debian wants them (-9, no name or time).
foreach(page corvala-console.1 corvala-panel.1)
  configure_file("${data_dir}/man/${page}" "${generated}/man/${page}" @ONLY)
  add_custom_command(
    OUTPUT "${generated}/man/${page}.gz"
    COMMAND gzip -9nkf "${generated}/man/${page}"
    DEPENDS "${generated}/man/${page}"
    COMMENT "Compressing the man page ${page}")
  list(APPEND generated_files "${generated}/man/${page}.gz")
  install(FILES "${generated}/man/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
configure_file("${data_dir}/changelog.in" "${generated}/changelog" @ONLY)
add_custom_command(
  OUTPUT "${generated}/changelog.gz"
  COMMAND gzip -9nkf "${generated}/changelog"
  DEPENDS "${generated}/changelog"
  COMMENT "Compressing the changelog")
list(APPEND generated_files "${generated}/changelog.gz")
add_custom_target(corvala_install_files ALL DEPENDS ${generated_files})

# Documentation: the README, the rack-file format and the example racks, the copyright.
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/docs/rack-files.md"
              "${data_dir}/copyright" "${generated}/changelog.gz"
        DESTINATION "${CORVALA_DOCDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION "${CORVALA_DOCDIR}/examples"
        FILES_MATCHING PATTERN "*.json")
