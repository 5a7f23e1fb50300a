# om_web_program(TARGET [DATA FOLDER[@NAME] ...] [FONTS FILE ...] [MIDI] [PAGE_DIR DIR])
#
# Makes the browser page of a program on the framework (configured with
# emcmake): DIR (default ${OM_WEB_PAGES_DIR}/TARGET, OM_WEB_PAGES_DIR defaulting
# to the build folder's pages/) receives index.html, om-page.js, TARGET.js,
# TARGET.wasm and TARGET.data, the bundle of the DATA folders, which the program
# finds in its own folder (FOLDER as its last name, or as NAME). The program's
# frames yield to the browser at the frame wait (Asyncify), the files it writes
# (settings) are kept in the browser's IndexedDB and back in place on a reload, and the page passes its address's arguments
# (?args=--frames+100) to the program's command line. MIDI gives the page the
# MIDI synthesizer (FluidSynth's browser build, OM_WEB_FLUIDSYNTH_JS) and the
# SoundFont (OM_WEB_SOUNDFONT, a file of its own beside the data); without it MIDI
# music reports that it cannot start.
set(OM_WEB_FILES "${CMAKE_CURRENT_LIST_DIR}/../web" CACHE INTERNAL "")
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/om-page.js")  # installed: the page beside this file
  set(OM_WEB_FILES "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")
endif()
set(OM_WEB_PAGES_DIR "${CMAKE_BINARY_DIR}/pages" CACHE PATH "where om_web_program puts each program's page")
# The Japanese faces the framework's standard font names stand for (Debian's
# fonts-ipafont-gothic and fonts-ipafont-mincho), for a program's FONTS.
find_file(OM_WEB_GOTHIC_FONT ipag.ttf PATHS /usr/share/fonts/opentype/ipafont-gothic NO_CMAKE_FIND_ROOT_PATH)
find_file(OM_WEB_MINCHO_FONT ipam.ttf PATHS /usr/share/fonts/opentype/ipafont-mincho NO_CMAKE_FIND_ROOT_PATH)
# MIDI: the SoundFont the desktop plays with (Debian's timgm6mb-soundfont) and
# FluidSynth for the browser (scripts/deps/web.sh puts it in the prefix).
find_file(OM_WEB_SOUNDFONT TimGM6mb.sf2 PATHS /usr/share/sounds/sf2 NO_CMAKE_FIND_ROOT_PATH)
find_file(OM_WEB_FLUIDSYNTH_JS libfluidsynth.js PATHS ${OM_DEPS_PREFIX}/share/om-web ${CMAKE_CURRENT_LIST_DIR}
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

function(om_web_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "MIDI" "PAGE_DIR" "DATA;FONTS")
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
  set(OM_WEB_HEAD_SCRIPTS "")
  set(OM_WEB_SOUNDFONT_FILE "")
  if(ARG_MIDI)
    if(NOT OM_WEB_FLUIDSYNTH_JS OR NOT OM_WEB_SOUNDFONT)
      message(FATAL_ERROR "om_web_program(${target} MIDI): FluidSynth for the browser (OM_WEB_FLUIDSYNTH_JS, "
        "from scripts/deps/web.sh) or the SoundFont (OM_WEB_SOUNDFONT, timgm6mb-soundfont) is missing")
    endif()
    file(READ "${OM_WEB_FLUIDSYNTH_JS}" OM_FLUIDSYNTH_JS)
    configure_file("${OM_WEB_FILES}/fluidsynth.js.in" "${ARG_PAGE_DIR}/fluidsynth.js" @ONLY)
    get_filename_component(fluid_dir "${OM_WEB_FLUIDSYNTH_JS}" DIRECTORY)
    configure_file("${fluid_dir}/LICENSE.fluidsynth.txt" "${ARG_PAGE_DIR}/LICENSE.fluidsynth.txt" COPYONLY)
    configure_file("${OM_WEB_SOUNDFONT}" "${ARG_PAGE_DIR}/soundfont.sf2" COPYONLY)
    set(OM_WEB_HEAD_SCRIPTS "<script src=\"fluidsynth.js\"></script>")
    set(OM_WEB_SOUNDFONT_FILE "soundfont.sf2")
  endif()
  configure_file("${OM_WEB_FILES}/index.html.in" "${ARG_PAGE_DIR}/index.html" @ONLY)
  configure_file("${OM_WEB_FILES}/om-page.js" "${ARG_PAGE_DIR}/om-page.js" COPYONLY)
endfunction()
