# A program for the desktop: the binary, its menu entry and its icon (desktop/<name>.desktop, .svg),
# in the install component of its name (its Debian package, cmake/Packaging.cmake).
include(GNUInstallDirs)
function(vaz_install_desktop_program name)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${name})
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/${name}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT ${name})
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/${name}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${name})
endfunction()
