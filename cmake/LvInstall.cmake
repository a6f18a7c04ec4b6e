# Installs the package config (find_package(lvcanvas) gives lvcanvas::lvcanvas,
# lvcanvas::polydriver, lvcanvas::profileshim and the platform libraries
# lvcanvas::rastercore, lvcanvas::tracehub, lvcanvas::wincore) and pkg-config files.
include(CMakePackageConfigHelpers)

set(LV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/lvcanvas)
install(EXPORT lvcanvasTargets NAMESPACE lvcanvas:: DESTINATION ${LV_CMAKE_DIR})
configure_package_config_file(cmake/lvcanvasConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/lvcanvasConfig.cmake INSTALL_DESTINATION ${LV_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/lvcanvasConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lvcanvasConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/lvcanvasConfigVersion.cmake DESTINATION ${LV_CMAKE_DIR})

# The pkg-config files locate the prefix from where they are installed, so the
# tree can be installed anywhere (cmake --install --prefix ...).
file(RELATIVE_PATH LV_PC_TO_PREFIX "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
foreach(pc lvcanvas polydriver rastercore)
  configure_file(cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
