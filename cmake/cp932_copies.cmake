# Builds with clang. Per-source options only g++ knows (-fvect-cost-model=...) are
# dropped from every target's sources. And clang has no -fexec-charset=CP932: every target compiled with ${OM_CP932_FLAGS}
# (which holds only the marker -DOM_CP932_COPIES there) compiles escaped copies of
# its sources instead (tools/cp932_escape.cpp), with each original folder on the
# include path, so its narrow literals hold the same CP932 bytes as with g++.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  return()
endif()

if(CMAKE_CROSSCOMPILING)
  # The escaper runs during the build, so it is built for the build machine by its own compiler.
  find_program(OM_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(OM_CP932_ESCAPE ${PROJECT_BINARY_DIR}/host/om_cp932_escape)
  add_custom_command(OUTPUT ${OM_CP932_ESCAPE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
    COMMAND ${OM_HOST_CXX} -std=c++20 -O1 ${PROJECT_SOURCE_DIR}/tools/cp932_escape.cpp -o ${OM_CP932_ESCAPE}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/cp932_escape.cpp
    COMMENT "CP932 escaper for the build machine" VERBATIM)
else()
  add_executable(om_cp932_escape ${PROJECT_SOURCE_DIR}/tools/cp932_escape.cpp)
  target_compile_options(om_cp932_escape PRIVATE -O1)
  set_target_properties(om_cp932_escape PROPERTIES CXX_CLANG_TIDY "")
  set(OM_CP932_ESCAPE om_cp932_escape)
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
      add_custom_command(OUTPUT ${copy}
        COMMAND ${OM_CP932_ESCAPE} ${source} ${copy}
        DEPENDS ${source} ${OM_CP932_ESCAPE}
        COMMENT "CP932 copy of ${rel}" VERBATIM)
      list(APPEND om_copies ${copy})
    endif()
    om_clang_options(${target} ${source} opts)
    set_source_files_properties(${copy} TARGET_DIRECTORY ${target} PROPERTIES
      GENERATED TRUE INCLUDE_DIRECTORIES ${folder} COMPILE_OPTIONS "${opts}")
    list(APPEND converted ${copy})
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${converted})
  add_dependencies(${target} om_cp932_copies)
endforeach()
add_custom_target(om_cp932_copies DEPENDS ${om_copies})
