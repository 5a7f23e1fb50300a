# Windows programs carry what a Linux system provides around them: the IPA
# faces the program's own font names stand for go in fonts\ beside each
# program (the font lookup searches there first), taken from the build
# machine's fonts-ipafont packages.
find_file(OM_IPA_GOTHIC ipag.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_file(OM_IPA_MINCHO ipam.ttf PATHS /usr/share/fonts/opentype/ipafont-mincho NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT OM_IPA_GOTHIC OR NOT OM_IPA_MINCHO)
  message(FATAL_ERROR "The Windows programs ship the IPA faces: apt-get install fonts-ipafont-gothic fonts-ipafont-mincho")
endif()
set(OM_SHIPPED_FONTS ${OM_IPA_GOTHIC} ${OM_IPA_MINCHO})

function(om_ship_fonts target)
  add_custom_target(${target}_fonts ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/fonts
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OM_SHIPPED_FONTS} $<TARGET_FILE_DIR:${target}>/fonts
    VERBATIM)
  add_dependencies(${target} ${target}_fonts)
endfunction()

foreach(program pilefall tour soundtoy ompack om_tests)
  if(TARGET ${program})
    om_ship_fonts(${program})
  endif()
endforeach()
