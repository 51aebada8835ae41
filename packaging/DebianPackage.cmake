# The Debian package, built by `make package` (cpack -G DEB in build/).
#
# dpkg-shlibdeps reads the libraries the programs are linked with. It cannot
# see what is loaded at run time, so that is named here: the Qt platform
# plugins (xcb for the window, offscreen for the exporter) and the Mincho face
# in which the window's captions are written.

# The Debian package that holds the file at Path, or nothing.
function(torumika_package_owning Path Out)
  set(${Out} "" PARENT_SCOPE)
  if(NOT Path OR NOT EXISTS ${Path})
    return()
  endif()
  execute_process(COMMAND dpkg-query --search ${Path}
                  OUTPUT_VARIABLE owner RESULT_VARIABLE result ERROR_QUIET)
  # "libqt6gui6:amd64: /usr/lib/..." names the package before the first colon.
  if(result EQUAL 0 AND owner MATCHES "^([^:, ]+)")
    set(${Out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  endif()
endfunction()

# Debian 12 ships the platform plugins in libqt6gui6, which dpkg-shlibdeps
# names anyway; other releases ship them in a package of their own.
get_target_property(qt_gui_file Qt6::Gui LOCATION)
torumika_package_owning("${qt_gui_file}" qt_gui_package)
set(run_time_depends)
foreach(plugin QXcbIntegrationPlugin QOffscreenIntegrationPlugin)
  # Qt's plugin descriptions lie beside Qt6Gui's, which not every distribution loads.
  find_package(Qt6${plugin} CONFIG QUIET PATHS ${Qt6Gui_DIR} NO_DEFAULT_PATH)
  if(TARGET Qt6::${plugin})
    get_target_property(plugin_file Qt6::${plugin} LOCATION)
    torumika_package_owning("${plugin_file}" owner)
    if(owner AND NOT owner STREQUAL qt_gui_package)
      list(APPEND run_time_depends "${owner} (>= ${Qt6_VERSION})")
    endif()
  endif()
endforeach()
list(APPEND run_time_depends fonts-ipafont-mincho)
list(REMOVE_DUPLICATES run_time_depends)
list(JOIN run_time_depends ", " run_time_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torumika)
set(CPACK_PACKAGE_VENDOR "The Torumika developers")
# FIXME: the project has no published address yet; the maintainer's address and
# the home page (here and in the AppStream metadata) wait for one.
set(CPACK_PACKAGE_CONTACT "The Torumika developers <torumika@example.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/torumika/torumika")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lesson: the sine curve unrolled from the unit circle")
# The long description as dpkg shows it: lines of at most 80 columns, "." for
# an empty line.
set(CPACK_PACKAGE_DESCRIPTION [=[
Torumika shows, in four animated steps, how the graph of sin θ or cos θ
comes out of the unit circle: the circle and its axes; a point P running
round it and leaving its perpendiculars PH; each PH turned upright onto the
side of the unit cylinder; and the cylinder's side peeled off flat, so that
the tops of the segments draw one period of the curve.
.
torumika-export runs the same lesson without a display and writes it as
pictures, a GIF animation, a video or a PDF worksheet.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${run_time_depends}")

include(CPack)
