# clang has no -fexec-charset=CP932: every target compiled with ${OM_CP932_FLAGS}
# (which holds only the marker -DOM_CP932_COPIES there) compiles escaped copies of
# its sources instead (tools/cp932_escape.cpp), with each original folder on the
# include path, so its narrow literals hold the same CP932 bytes as with g++.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()

add_executable(om_cp932_escape ${PROJECT_SOURCE_DIR}/tools/cp932_escape.cpp)
target_compile_options(om_cp932_escape PRIVATE -O1)
set_target_properties(om_cp932_escape PROPERTIES CXX_CLANG_TIDY "")

function(om_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    om_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

om_all_targets(${PROJECT_SOURCE_DIR} om_targets)
set(om_copies)
foreach(target ${om_targets})
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options OR NOT "-DOM_CP932_COPIES" IN_LIST options)
    continue()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(converted)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${base}/${source})
    endif()
    if(NOT source MATCHES "\\.cpp$")
      list(APPEND converted ${source})
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
    set(copy ${PROJECT_BINARY_DIR}/cp932/${rel})
    get_filename_component(folder ${source} DIRECTORY)
    if(NOT copy IN_LIST om_copies)
      add_custom_command(OUTPUT ${copy}
        COMMAND om_cp932_escape ${source} ${copy}
        DEPENDS ${source} om_cp932_escape
        COMMENT "CP932 copy of ${rel}" VERBATIM)
      list(APPEND om_copies ${copy})
    endif()
    set_source_files_properties(${copy} TARGET_DIRECTORY ${target} PROPERTIES
      GENERATED TRUE INCLUDE_DIRECTORIES ${folder})
    list(APPEND converted ${copy})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted})
  add_dependencies(${target} om_cp932_copies)
endforeach()
add_custom_target(om_cp932_copies DEPENDS ${om_copies})
