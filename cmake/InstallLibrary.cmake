# What a user of the engine installs: the library, the public headers, the CMake package
# (find_package(vazarchive CONFIG) gives vazarchive::engine) and vazarchive.pc.
include(CMakePackageConfigHelpers)
set(vaz_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vazarchive)

install(TARGETS vazarchive EXPORT vazarchive-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vazarchive ${VAZ_GENERATED_INCLUDE_DIR}/vazarchive
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
  FILES_MATCHING PATTERN "*.h")
install(EXPORT vazarchive-targets NAMESPACE vazarchive:: DESTINATION ${vaz_cmake_dir} COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vazarchive-config.cmake.in
  ${PROJECT_BINARY_DIR}/vazarchive-config.cmake INSTALL_DESTINATION ${vaz_cmake_dir})
# One major version keeps its interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vazarchive-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vazarchive-config.cmake ${PROJECT_BINARY_DIR}/vazarchive-config-version.cmake
  DESTINATION ${vaz_cmake_dir} COMPONENT development)

# What a static library's users link besides it; a shared one keeps these to itself.
set(VAZ_PC_PRIVATE_LIBS "")
foreach(lib IN LISTS CMAKE_DL_LIBS)
  string(APPEND VAZ_PC_PRIVATE_LIBS " -l${lib}")
endforeach()
set(VAZ_PC_REQUIRES_PRIVATE "")
if(VAZ_ICU_LIBS)
  set(VAZ_PC_REQUIRES_PRIVATE "icu-uc icu-i18n")
endif()
file(RELATIVE_PATH VAZ_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
configure_file(${PROJECT_SOURCE_DIR}/cmake/vazarchive.pc.in ${PROJECT_BINARY_DIR}/vazarchive.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vazarchive.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)
