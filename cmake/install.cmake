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
# The headers are C++20 (defaulted comparisons): a game that sets no standard gets it.
target_compile_features(omplatform PUBLIC cxx_std_20)
target_compile_features(om PUBLIC cxx_std_20)
# An installed game is compiled as the framework is: program texts in CP932. g++
# converts them itself; a game built with clang calls om_cp932_sources (omCp932.cmake),
# which compiles copies made by the installed escape tool.
target_compile_options(om INTERFACE
  $<INSTALL_INTERFACE:$<$<CXX_COMPILER_ID:GNU>:-finput-charset=UTF-8>>
  $<INSTALL_INTERFACE:$<$<CXX_COMPILER_ID:GNU>:-fexec-charset=CP932>>)
target_include_directories(om INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(omplatform INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# A sanitizer build installs libraries that need the sanitizer runtime to link.
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  set(OM_PACKAGE_LINK_OPTIONS "-fsanitize=address,undefined")
else()
  set(OM_PACKAGE_LINK_OPTIONS "")
endif()
target_link_options(omplatform INTERFACE $<INSTALL_INTERFACE:${OM_PACKAGE_LINK_OPTIONS}>)

set_target_properties(om_deps PROPERTIES EXPORT_NAME deps)
if(TARGET om_deps_sdl)
  install(TARGETS om_deps_sdl EXPORT omTargets)
endif()
install(TARGETS om_deps omplatform om ommain EXPORT omTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/om DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/platform/include/win DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT omTargets NAMESPACE om:: DESTINATION ${OM_CMAKE_DIR})
# The CP932 escape tool for games built with clang, run at their build time.
if(TARGET om_cp932_escape)
  install(TARGETS om_cp932_escape RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/om)
else()  # a cross build's escaper, made for the build machine
  install(PROGRAMS ${OM_CP932_ESCAPE} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/om)
endif()
set(OM_CP932_ESCAPE_PATH ${CMAKE_INSTALL_LIBEXECDIR}/om/om_cp932_escape)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/omCp932.cmake DESTINATION ${OM_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/omConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/omConfig.cmake INSTALL_DESTINATION ${OM_CMAKE_DIR}
  PATH_VARS OM_CP932_ESCAPE_PATH)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/omConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/omConfig.cmake ${PROJECT_BINARY_DIR}/packaging/omConfigVersion.cmake
  DESTINATION ${OM_CMAKE_DIR})
# Relocatable: the prefix is found from where the .pc file lies.
file(RELATIVE_PATH OM_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" OM_PC_TO_PREFIX "${OM_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/om.pc.in ${PROJECT_BINARY_DIR}/packaging/om.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/om.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(OM_TARGET STREQUAL "web")
  # A game's page is made by om_web_program, installed beside the package with the page's files.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/web.cmake ${PROJECT_SOURCE_DIR}/web/index.html.in
                ${PROJECT_SOURCE_DIR}/web/om-page.js ${PROJECT_SOURCE_DIR}/web/library_funcs.json
                ${PROJECT_SOURCE_DIR}/web/fluidsynth.js.in
          DESTINATION ${OM_CMAKE_DIR})
  if(OM_WEB_FLUIDSYNTH_JS)  # a game's MIDI page takes the synthesizer from beside web.cmake
    get_filename_component(fluid_dir "${OM_WEB_FLUIDSYNTH_JS}" DIRECTORY)
    install(FILES ${OM_WEB_FLUIDSYNTH_JS} ${fluid_dir}/LICENSE.fluidsynth.txt DESTINATION ${OM_CMAKE_DIR})
  endif()
  return()
endif()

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
