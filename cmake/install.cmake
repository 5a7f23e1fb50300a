# cmake --install: the game (pictures beside it, a link in bin/, a desktop entry
# and an icon), and the framework for other games: libraries, public headers, a
# CMake package (find_package(om)) and a pkg-config file (om.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OM_GAME_DIR ${CMAKE_INSTALL_LIBDIR}/pilefall)
set(OM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/om)

# main() as a library of its own for installed games (in the tree, omlauncher).
add_library(ommain STATIC ${PROJECT_SOURCE_DIR}/src/platform/launcher/main.cpp)
target_link_libraries(ommain PUBLIC om)
target_include_directories(ommain PRIVATE ${PROJECT_SOURCE_DIR}/src/platform)
set_target_properties(omplatform PROPERTIES EXPORT_NAME platform)
set_target_properties(om PROPERTIES EXPORT_NAME om)
set_target_properties(ommain PROPERTIES EXPORT_NAME main)
# An installed game is compiled as the framework is: program texts in CP932.
target_compile_options(om INTERFACE $<INSTALL_INTERFACE:${OM_CP932_FLAGS}>)
target_include_directories(om INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(omplatform INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# A sanitizer build installs libraries that need the sanitizer runtime to link.
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(OM_PACKAGE_LINK_OPTIONS "-fsanitize=address,undefined")
else()
  set(OM_PACKAGE_LINK_OPTIONS "")
endif()
target_link_options(omplatform INTERFACE $<INSTALL_INTERFACE:${OM_PACKAGE_LINK_OPTIONS}>)

# The host-library choices travel with the package (its config finds the libraries again).
install(TARGETS om_host_sdl om_host_libs EXPORT omTargets)
install(TARGETS omplatform om ommain EXPORT omTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/om DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/platform/include/win DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT omTargets NAMESPACE om:: DESTINATION ${OM_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/omConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/omConfig.cmake INSTALL_DESTINATION ${OM_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/omConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/omConfig.cmake ${PROJECT_BINARY_DIR}/packaging/omConfigVersion.cmake
  DESTINATION ${OM_CMAKE_DIR})
# Relocatable: the prefix is found from where the .pc file lies.
file(RELATIVE_PATH OM_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" OM_PC_TO_PREFIX "${OM_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/om.pc.in ${PROJECT_BINARY_DIR}/packaging/om.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/om.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The game loads bmp\ from its own folder, so it lives in a folder of its own.
install(TARGETS pilefall RUNTIME DESTINATION ${OM_GAME_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/bmp DESTINATION ${OM_GAME_DIR})
file(RELATIVE_PATH OM_BIN_TO_GAME /${CMAKE_INSTALL_BINDIR} /${OM_GAME_DIR}/pilefall)
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${OM_BIN_TO_GAME}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pilefall\" SYMBOLIC)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pilefall -> ${OM_BIN_TO_GAME}\")")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pilefall.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icon/pilefall.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
