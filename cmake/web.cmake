# om_web_program(TARGET [DATA FOLDER[@NAME] ...] [FONTS FILE ...] [PAGE_DIR DIR])
#
# Makes the browser page of a program on the framework (configured with
# emcmake): DIR (default ${OM_WEB_PAGES_DIR}/TARGET, OM_WEB_PAGES_DIR defaulting
# to the build folder's pages/) receives index.html, om-page.js, TARGET.js,
# TARGET.wasm and TARGET.data, the bundle of the DATA folders, which the program
# finds in its own folder (FOLDER as its last name, or as NAME). The program's
# frames yield to the browser at the frame wait (Asyncify), the files it writes
# (settings) are kept in the browser's IndexedDB and back in place on a reload, and the page passes its address's arguments
# (?args=--frames+100) to the program's command line.
set(OM_WEB_FILES "${CMAKE_CURRENT_LIST_DIR}/../web" CACHE INTERNAL "")
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/om-page.js")  # installed: the page beside this file
  set(OM_WEB_FILES "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")
endif()
set(OM_WEB_PAGES_DIR "${CMAKE_BINARY_DIR}/pages" CACHE PATH "where om_web_program puts each program's page")
# The Japanese faces the framework's standard font names stand for (Debian's
# fonts-ipafont-gothic and fonts-ipafont-mincho), for a program's FONTS.
find_file(OM_WEB_GOTHIC_FONT ipag.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic NO_CMAKE_FIND_ROOT_PATH)
find_file(OM_WEB_MINCHO_FONT ipam.ttf PATHS /usr/share/fonts/opentype/ipafont-mincho NO_CMAKE_FIND_ROOT_PATH)

function(om_web_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "PAGE_DIR" "DATA;FONTS")
  if(NOT ARG_PAGE_DIR)
    set(ARG_PAGE_DIR "${OM_WEB_PAGES_DIR}/${target}")
  endif()
  get_target_property(base ${target} SOURCE_DIR)
  set(preload)
  set(data_deps)
  foreach(entry ${ARG_DATA})
    string(REPLACE "@" ";" pair "${entry}")
    list(GET pair 0 folder)
    if(NOT IS_ABSOLUTE "${folder}")
      set(folder "${base}/${folder}")
    endif()
    list(LENGTH pair n)
    if(n GREATER 1)
      list(GET pair 1 name)
    else()
      get_filename_component(name "${folder}" NAME)
    endif()
    if(name STREQUAL ".")  # FOLDER@. : its files in the program's folder itself
      list(APPEND preload "SHELL:--preload-file ${folder}@/${target}")
    else()
      list(APPEND preload "SHELL:--preload-file ${folder}@/${target}/${name}")
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*")
    list(APPEND data_deps ${files})
  endforeach()
  foreach(font ${ARG_FONTS})
    get_filename_component(name "${font}" NAME)
    list(APPEND preload "SHELL:--preload-file ${font}@/${target}/fonts/${name}")
    list(APPEND data_deps ${font})
  endforeach()
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${ARG_PAGE_DIR}"
    LINK_DEPENDS "${data_deps}")
  target_link_options(${target} PRIVATE
    "SHELL:-s ASYNCIFY=1"
    "SHELL:-s ASYNCIFY_IMPORTS=['om_web_wait_frame','om_web_show_box','om_web_keep_files']"
    "SHELL:-s ASYNCIFY_STACK_SIZE=65536"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=67108864" "SHELL:-s TOTAL_STACK=1048576"
    "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s FORCE_FILESYSTEM=1"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ENV']"
    # SDL's browser audio calls these from its inline JavaScript.
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${OM_WEB_FILES}/library_funcs.json"
    "SHELL:-s ENVIRONMENT=web" ${preload})
  # The page itself (configured now, so it is in place before the first build).
  set(PROGRAM ${target})
  configure_file("${OM_WEB_FILES}/index.html.in" "${ARG_PAGE_DIR}/index.html" @ONLY)
  configure_file("${OM_WEB_FILES}/om-page.js" "${ARG_PAGE_DIR}/om-page.js" COPYONLY)
endfunction()
