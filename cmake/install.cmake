# `cmake --install` to any prefix, and the Debian package (cpack -G DEB).
#
# Two components: "game" (everything a player needs) and "debug" (the debug
# info split out of a release build, under lib/debug/.build-id/ where gdb
# looks for it). The installed binary finds its content in ../share/nitrolane.
include(GNUInstallDirs)

set(NL_APP_ID com.example.nitrolane)
set(NL_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

# The icons are drawn by a script (one shape list for the SVG and the PNG).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${NL_ICON_DIR}/nitrolane.svg ${NL_ICON_DIR}/nitrolane-256.png
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/make_icons.py ${NL_ICON_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make_icons.py ${PROJECT_SOURCE_DIR}/scripts/png_file.py
  COMMENT "Drawing the icons" VERBATIM)
add_custom_target(nl_icons ALL DEPENDS ${NL_ICON_DIR}/nitrolane.svg ${NL_ICON_DIR}/nitrolane-256.png)

install(TARGETS nitrolane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nitrolane COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${NL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
configure_file(${PROJECT_SOURCE_DIR}/dist/${NL_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${NL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${NL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(FILES ${NL_ICON_DIR}/nitrolane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
install(FILES ${NL_ICON_DIR}/nitrolane-256.png RENAME nitrolane.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT game)
configure_file(${PROJECT_SOURCE_DIR}/dist/nitrolane.6.in ${CMAKE_BINARY_DIR}/nitrolane.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/nitrolane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

# Release builds: the installed binary is stripped and names its debug file,
# which the debug component holds.
set(NL_SPLIT_DEBUG_ARGS
  -DBIN=$<TARGET_FILE:nitrolane> -DSCRATCH=${CMAKE_BINARY_DIR}/split-debug
  -DOBJCOPY=${CMAKE_OBJCOPY} -DREADELF=${CMAKE_READELF})
foreach(component game debug)
  install(CODE "
    if(CMAKE_INSTALL_CONFIG_NAME MATCHES \"^(Release|RelWithDebInfo|MinSizeRel)$\")
      execute_process(COMMAND \${CMAKE_COMMAND} ${NL_SPLIT_DEBUG_ARGS} -DMODE=${component}
        \"-DPREFIX=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" -DBINDIR=${CMAKE_INSTALL_BINDIR}
        -P ${PROJECT_SOURCE_DIR}/cmake/split_debug.cmake COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endforeach()

# The package. Its dependencies are worked out by dpkg-shlibdeps from what
# the binary links, so a new library needs no edit here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nitrolane)
set(CPACK_PACKAGE_VENDOR "Nitro Lane developers")
set(CPACK_PACKAGE_CONTACT "Nitro Lane developers <nitrolane@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade driving game through traffic")
set(CPACK_PACKAGE_DESCRIPTION
  "Nitro Lane is a single-player arcade driving game. Drive career levels against a countdown\n\
or race a computer opponent on forest, desert and snow roads, earn stars and XP, and buy\n\
faster vehicles with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)  # split above, keeping the debug info
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game debug)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.com/store/nitro-lane)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME nitrolane)
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
# libcurl is opened on the first http request (remote settings, analytics
# upload), SDL2 and OpenAL on their first call (a window, the sound mixer),
# so dpkg-shlibdeps cannot see them either.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "libcurl4 (>= 7.85.0), libsdl2-2.0-0 (>= 2.0.12), libopenal1 (>= 1:1.14)")  # CURLOPT_PROTOCOLS_STR
# The UI font is shipped in share/nitrolane; the system's copy is the fallback.
# The GL libraries are opened at run time by libepoxy, which dpkg-shlibdeps
# cannot see.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "fonts-dejavu-core, libgl1, libegl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME nitrolane-dbg)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "nitrolane (= ${PROJECT_VERSION}-1)")
set(CPACK_COMPONENT_GAME_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_COMPONENT_DEBUG_DESCRIPTION "debug symbols for nitrolane\nThe debug info split out of the nitrolane binary, for gdb.")
include(CPack)
