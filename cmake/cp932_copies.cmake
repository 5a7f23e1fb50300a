# Builds with clang. Per-source options only g++ knows (-fvect-cost-model=...) are
# dropped from every target's sources. And clang has no -fexec-charset=CP932: every target compiled with ${OM_CP932_FLAGS}
# (which holds only the marker -DOM_CP932_COPIES there) compiles escaped copies of
# its sources instead (tools/cp932_escape.cpp), with each original folder on the
# include path, so its narrow literals hold the same CP932 bytes as with g++.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()

function(om_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    om_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The per-source options of `source` in `target`'s folder without those of g++ alone.
function(om_clang_options target source out)
  get_source_file_property(opts ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
  if(NOT opts)
    set(opts "")
  endif()
  # Textually, so a generator expression holding the option keeps its other options.
  string(REGEX REPLACE ";?-fvect-cost-model=[a-z]*" "" opts "${opts}")
  set(${out} "${opts}" PARENT_SCOPE)
endfunction()

om_all_targets(${PROJECT_SOURCE_DIR} om_targets)
foreach(target ${om_targets})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
    continue()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${base}/${source})
    endif()
    om_clang_options(${target} ${source} opts)
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${opts}")
  endforeach()
endforeach()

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
      # The copy's #line names the original as the compiler finds it from where
      # Ninja runs it (the build folder), not by the clone's absolute path: the
      # copies are then the same bytes in every clone, and the compiler cache
      # serves each clone's build from another's.
      set(named ${source})
      if(CMAKE_GENERATOR MATCHES "Ninja")
        file(RELATIVE_PATH named ${CMAKE_BINARY_DIR} ${source})
      endif()
      add_custom_command(OUTPUT ${copy}
        COMMAND ${OM_CP932_ESCAPE} ${named} ${copy}
        DEPENDS ${source} ${OM_CP932_ESCAPE}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        COMMENT "CP932 copy of ${rel}" VERBATIM)
      list(APPEND om_copies ${copy})
    endif()
    om_clang_options(${target} ${source} opts)
    set_source_files_properties(${copy} TARGET_DIRECTORY ${target} PROPERTIES
      GENERATED TRUE INCLUDE_DIRECTORIES ${folder} COMPILE_OPTIONS "${opts}")
    # Definitions given to one source only go with its copy.
    get_source_file_property(defs ${source} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    if(defs)
      set_property(SOURCE ${copy} TARGET_DIRECTORY ${target} PROPERTY COMPILE_DEFINITIONS "${defs}")
    endif()
    list(APPEND converted ${copy})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted})
  add_dependencies(${target} om_cp932_copies)
endforeach()
add_custom_target(om_cp932_copies DEPENDS ${om_copies})
