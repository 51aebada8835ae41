# The texts a program hands to the catalogue, found once, by xgettext, with
# the keywords the sources use: Tr("…") and Tr("context", "…") (Texts.h),
# TrFormat("…", {…}) and the worksheet's Localised("…", {…}). What it writes
# (a gettext template, .pot) is what the catalogues are written from
# (make_catalogue.py), what the page's font is cut to (web/make_page.py) and
# what the tests check against po/ (tests/i18n/).

find_program(TORUMIKA_XGETTEXT xgettext REQUIRED)

# The sources (.cpp, .h) of the programs given, and of every library they
# link, directly or through another: the files written by hand, those the
# build writes (the catalogue, Qt's) left out.
function(torumika_program_sources out)
  set(seen)
  set(sources)
  set(waiting ${ARGN})
  while(waiting)
    list(POP_FRONT waiting name)
    if(name IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${name})
    get_target_property(imported ${name} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(folder ${name} SOURCE_DIR)
    get_target_property(type ${name} TYPE)
    set(properties INTERFACE_LINK_LIBRARIES INTERFACE_SOURCES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND properties LINK_LIBRARIES SOURCES)
    endif()
    foreach(property ${properties})
      get_target_property(items ${name} ${property})
      if(NOT items)
        continue()
      endif()
      foreach(item IN LISTS items)
        # Another target's objects, or a library linked but not passed on.
        if(item MATCHES "^\\$<(TARGET_OBJECTS|LINK_ONLY):([^>]+)>$")
          set(item ${CMAKE_MATCH_2})
        endif()
        if(TARGET ${item})
          get_target_property(aliased ${item} ALIASED_TARGET)
          if(aliased)
            set(item ${aliased})
          endif()
          list(APPEND waiting ${item})
        elseif(property MATCHES "SOURCES$" AND item MATCHES "\\.(cpp|h)$" AND NOT item MATCHES "^\\$<")
          cmake_path(ABSOLUTE_PATH item BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
          cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE generated)
          if(NOT generated)
            list(APPEND sources ${path})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# torumika_program_texts(<pot> PROGRAMS <target>... [SOURCES <file>...])
# Writes <pot> at build time: every text that the sources of the PROGRAMS
# (see torumika_program_sources) and the SOURCES given hand to the
# catalogue, each with the places that ask for it, named from the source
# tree's root ("lesson/FormMain.cpp:76"). The caller makes a target that
# depends on <pot>.
function(torumika_program_texts pot)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROGRAMS;SOURCES")
  torumika_program_sources(sources ${arg_PROGRAMS})
  list(APPEND sources ${arg_SOURCES})
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  set(named)
  foreach(source ${sources})
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    list(APPEND named ${relative})
  endforeach()
  cmake_path(GET pot FILENAME name)
  # Only these keywords: "--keyword" alone drops xgettext's own (gettext, _).
  set(keywords --keyword --keyword=Tr:1,1t --keyword=Tr:1c,2,2t --keyword=TrFormat:1 --keyword=Localised:1)
  # The template is written even when it holds no text.
  add_custom_command(
      OUTPUT ${pot}
      COMMAND ${TORUMIKA_XGETTEXT} --language=C++ --from-code=UTF-8 ${keywords} --force-po
          --package-name=Torumika --package-version=${PROJECT_VERSION} --output=${pot} ${named}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      DEPENDS ${sources}
      COMMENT "Finding the program's texts: ${name}"
      VERBATIM)
endfunction()

# torumika_catalogue(<target> CATALOGUE <cpp> TEXTS <pot>)
# Writes the catalogue <cpp> (Catalogue.h) at build time from po/*.po: a row
# for each text of <pot>, in every language. <target> is the one that
# writes it, for the library that compiles it to depend on.
function(torumika_catalogue target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CATALOGUE;TEXTS" "")
  add_custom_command(
      OUTPUT ${arg_CATALOGUE}
      COMMAND ${TORUMIKA_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/i18n/make_catalogue.py --output ${arg_CATALOGUE}
          --texts ${arg_TEXTS} ${TORUMIKA_PO_FILES}
      DEPENDS ${PROJECT_SOURCE_DIR}/i18n/make_catalogue.py ${PROJECT_SOURCE_DIR}/i18n/program_texts.py
          ${arg_TEXTS} ${TORUMIKA_PO_FILES}
      COMMENT "Writing the catalogue of texts from po/"
      VERBATIM)
  add_custom_target(${target} DEPENDS ${arg_CATALOGUE})
endfunction()

# The catalogue of the desktop programs (torumika, torumika-export), called
# once both are defined.
function(torumika_desktop_catalogue)
  set(texts ${PROJECT_BINARY_DIR}/i18n/texts.pot)
  torumika_program_texts(${texts} PROGRAMS torumika torumika-export)
  torumika_catalogue(torumika_catalogue CATALOGUE ${PROJECT_BINARY_DIR}/i18n/Catalogue.cpp TEXTS ${texts})
  add_dependencies(torumika_i18n torumika_catalogue)
endfunction()
