# Splits the debug info of BIN, for `cmake --install` (see install.cmake).
#   MODE=game   strip PREFIX/BINDIR/nitrolane and link it to its debug file
#   MODE=debug  write the debug file as PREFIX/lib/debug/.build-id/xx/rest.debug
# Each mode makes the debug file from BIN itself (the same bytes each time, so
# the link's checksum matches), so installs into several prefixes at once, or
# one component alone, never share a file.
if(MODE STREQUAL "game")
  set(installed ${PREFIX}/${BINDIR}/nitrolane)
  string(MD5 key "${PREFIX}")
  set(scratch ${SCRATCH}/${key})
  file(MAKE_DIRECTORY ${scratch})
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug --compress-debug-sections ${BIN} ${scratch}/nitrolane.debug
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${OBJCOPY} --strip-debug --strip-unneeded --add-gnu-debuglink=${scratch}/nitrolane.debug
    ${installed} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${scratch})
else()
  execute_process(COMMAND ${READELF} -n ${BIN} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${BIN} has no build id; link with -Wl,--build-id")
  endif()
  set(dest ${PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1})
  file(MAKE_DIRECTORY ${dest})
  message(STATUS "Installing: ${dest}/${CMAKE_MATCH_2}.debug")
  execute_process(COMMAND ${OBJCOPY} --only-keep-debug --compress-debug-sections ${BIN} ${dest}/${CMAKE_MATCH_2}.debug
    COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${dest}/${CMAKE_MATCH_2}.debug PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
