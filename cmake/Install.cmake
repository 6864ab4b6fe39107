# Installing the game as a desktop application, and the .deb made from the same rules:
#   <prefix>/bin                         beatsling, beatsling-game
#   <prefix>/share/beatsling             assets/ (the build's, with the rendered songs and sounds)
#                                        and songs/ (the song server's download copies)
#   <prefix>/share/applications          the desktop entry
#   <prefix>/share/icons/hicolor         the icon, scalable and as PNGs of 48 to 512 pixels
#   <prefix>/share/metainfo              the AppStream description
# The programs find share/beatsling from their own folder (BEATSLING_INSTALLED_DATA), so the tree
# works wherever it is unpacked.
set(BEATSLING_APP_ID io.github.beatsling.Beatsling)
set(BEATSLING_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(BEATSLING_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/beatsling)

install(TARGETS beatsling beatsling_game_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${BEATSLING_INSTALL_DATA}/assets
  PATTERN ".made" EXCLUDE)
install(DIRECTORY ${BEATSLING_SONG_COPIES}/ DESTINATION ${BEATSLING_INSTALL_DATA}/songs)
install(FILES ${BEATSLING_PACKAGING}/${BEATSLING_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon: the SVG as drawn, and PNGs rasterised from it at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${BEATSLING_PACKAGING}/${BEATSLING_APP_ID}.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(icon_pngs)
foreach(size 48 64 128 256 512)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${BEATSLING_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
    DEPENDS ${icon_svg} COMMENT "Icon at ${size} px" VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(beatsling_icons ALL DEPENDS ${icon_pngs})

# The metainfo: its screenshots are the pictures of docs/, its release the project's version.
set(BEATSLING_SCREENSHOT_BASE "https://raw.githubusercontent.com/beatsling/beatsling/main/docs"
  CACHE STRING "Where the published docs/ pictures are, for the metainfo's screenshots")
file(GLOB gallery CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)
list(SORT gallery)
set(BEATSLING_METAINFO_SCREENSHOTS "")
set(kind "default")
foreach(picture ${gallery})
  get_filename_component(file ${picture} NAME)
  get_filename_component(stem ${picture} NAME_WE)
  string(REPLACE "-" " " caption "${stem}")
  string(SUBSTRING "${caption}" 0 1 first)
  string(TOUPPER "${first}" first)
  string(SUBSTRING "${caption}" 1 -1 rest)
  string(APPEND BEATSLING_METAINFO_SCREENSHOTS
    "    <screenshot type=\"${kind}\">\n"
    "      <caption>${first}${rest}</caption>\n"
    "      <image>${BEATSLING_SCREENSHOT_BASE}/${file}</image>\n"
    "    </screenshot>\n")
  set(kind "extra")
endforeach()
string(STRIP "${BEATSLING_METAINFO_SCREENSHOTS}" BEATSLING_METAINFO_SCREENSHOTS)
string(PREPEND BEATSLING_METAINFO_SCREENSHOTS "    ")
set(BEATSLING_RELEASE_DATE "2027-01-03" CACHE STRING "Date of the release in the metainfo")
set(metainfo ${CMAKE_BINARY_DIR}/${BEATSLING_APP_ID}.metainfo.xml)
configure_file(${BEATSLING_PACKAGING}/${BEATSLING_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The .deb: `cpack -G DEB` in the build folder. Its dependencies are the Debian packages of the
# shared libraries the programs link against, as dpkg-shlibdeps finds them, and the fonts the
# window draws its text with (a file, so no library names them).
set(CPACK_PACKAGE_NAME beatsling)
set(CPACK_PACKAGE_VENDOR "The beatsling developers")
set(CPACK_PACKAGE_CONTACT "The beatsling developers <beatsling@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arcade game played to music: sling a car around the bends")
set(CPACK_PACKAGE_DESCRIPTION "A car drives itself along a road laid out in time with a song; coins
lie on the song's beats. Hold near a bend to sling the car around its pivot, let go to shoot it
onto the next straight, paced to meet the next coins on their beats.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/beatsling/beatsling)
set(CPACK_GENERATOR DEB)
include(CPack)

# The install and the package, tried as a user would (tests/scripts); and the render steps' inputs.
add_test(NAME install.relocatedTreePlays COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/install.sh ${CMAKE_BINARY_DIR})
add_test(NAME install.debPackage COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/deb.sh ${CMAKE_BINARY_DIR})
if(CMAKE_GENERATOR MATCHES "Ninja")
  add_test(NAME build.playerBuildIsTheGameAlone COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/player-build.sh ${CMAKE_BINARY_DIR})
  add_test(NAME build.songsRenderOnlyFromTheirInputs
    COMMAND ${CMAKE_SOURCE_DIR}/tests/scripts/render-inputs.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
endif()
