# om_cp932_sources(TARGET): the framework's program texts are CP932 byte strings.
# g++ turns a UTF-8 source's narrow literals into CP932 itself (om::om carries
# -finput-charset=UTF-8 -fexec-charset=CP932); clang has no CP932 execution
# character set, so with clang TARGET compiles copies of its C++ sources in which
# the installed escape tool (OM_CP932_ESCAPE) has written each non-ASCII
# character of a narrow literal as the octal escapes of its CP932 bytes. The
# copies are remade when a source changes; each is compiled with its original's
# folder on the include path. Call it after the target's sources are all added:
#
#   add_executable(mygame mygame.cpp)
#   target_link_libraries(mygame PRIVATE om::main)
#   om_cp932_sources(mygame)
function(om_cp932_sources target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(converted)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${base}/${source}")
    endif()
    if(NOT source MATCHES "\\.(cpp|cc|cxx|c\\+\\+)$")
      list(APPEND converted "${source}")
      continue()
    endif()
    file(RELATIVE_PATH rel "${base}" "${source}")
    string(REPLACE "../" "__/" rel "${rel}")  # sources from outside the target's folder
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/om_cp932/${target}/${rel}")
    get_filename_component(folder "${source}" DIRECTORY)
    get_filename_component(copyFolder "${copy}" DIRECTORY)
    add_custom_command(OUTPUT "${copy}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${copyFolder}"
      COMMAND "${OM_CP932_ESCAPE}" "${source}" "${copy}"
      DEPENDS "${source}" "${OM_CP932_ESCAPE}"
      COMMENT "CP932 copy of ${rel}" VERBATIM)
    set_source_files_properties("${copy}" PROPERTIES GENERATED TRUE INCLUDE_DIRECTORIES "${folder}")
    list(APPEND converted "${copy}")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted})
endfunction()
