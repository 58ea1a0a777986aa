# Debian packages, one per install component (cpack -G DEB in the build folder):
#   libvazarchive0     runtime      the shared library
#   libvazarchive-dev  development  headers, the CMake package, vazarchive.pc, the library's link name
#   vazarc             vazarc       the command line, its man page and bash completion
#   arcmaker           arcmaker     the window, its menu entry and icon
# dpkg-shlibdeps finds the libraries each binary links; what no scan can find is named here:
# the 7-Zip module the engine loads at run time, and the Qt plug-in that draws arcmaker's SVG icon.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vazarchive)
set(CPACK_PACKAGE_VENDOR "vazarchive")
set(CPACK_PACKAGE_CONTACT "vazarchive maintainers <maintainers@vazarchive.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Archive engine over the 7-Zip library")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The library's own build folder, where dpkg-shlibdeps finds libvazarchive.so.0 for the programs.
get_target_property(vaz_library_dir vazarchive LIBRARY_OUTPUT_DIRECTORY)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${vaz_library_dir})
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(vaz_deb_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libvazarchive0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "p7zip-full")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "Archive engine over the 7-Zip library
 libvazarchive writes, lists, extracts and updates archives in dozens of formats through the
 7-Zip library of p7zip-full, which it loads at run time.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvazarchive-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libvazarchive0 (= ${vaz_deb_version})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Archive engine over the 7-Zip library: development files
 The C++20 headers of libvazarchive, its CMake package (find_package(vazarchive), target
 vazarchive::engine) and its pkg-config file.")

if(VAZ_BUILD_PROGRAMS)
  list(APPEND CPACK_COMPONENTS_ALL vazarc)
  set(CPACK_DEBIAN_VAZARC_PACKAGE_NAME vazarc)
  set(CPACK_DEBIAN_VAZARC_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_VAZARC_PACKAGE_DEPENDS "libvazarchive0 (= ${vaz_deb_version}), p7zip-full")
  set(CPACK_DEBIAN_VAZARC_DESCRIPTION "Command line archiver over libvazarchive
 vazarc adds, updates, lists, tests, extracts, deletes and renames items of archives in the
 manner of the 7z command.")
endif()
if(VAZ_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL arcmaker)
  set(CPACK_DEBIAN_ARCMAKER_PACKAGE_NAME arcmaker)
  set(CPACK_DEBIAN_ARCMAKER_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_ARCMAKER_PACKAGE_DEPENDS "libvazarchive0 (= ${vaz_deb_version}), libqt6svg6, p7zip-full")
  set(CPACK_DEBIAN_ARCMAKER_DESCRIPTION "Packs a folder or a file into an archive
 arcmaker is a window that packs a folder or one file into an archive of a chosen type, with a
 progress bar.")
endif()

# The licence in every package, where Debian keeps a package's copyright notice.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE RENAME copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()

include(CPack)
