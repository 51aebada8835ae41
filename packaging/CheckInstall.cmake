# Installs the build into a fresh prefix, as `cmake --install` does for a user,
# and checks that every file a desktop needs is in its standard place and that
# the installed metadata is accepted.
#
#   cmake -DBUILD_DIR=... -DROOT=... -DEXPECTED=<paths under the prefix>
#         -DAPPSTREAMCLI=... -P CheckInstall.cmake
#
# The prefix is ROOT/usr, so that ROOT is a file tree as a distribution lays it out.
set(prefix ${ROOT}/usr)
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(missing)
foreach(path IN LISTS EXPECTED)
  if(NOT EXISTS ${prefix}/${path})
    list(APPEND missing ${path})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "not installed under ${prefix}:\n  ${missing}")
endif()

execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net ${ROOT}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed AppStream metadata is not accepted:\n${output}")
endif()
file(REMOVE_RECURSE ${ROOT})
