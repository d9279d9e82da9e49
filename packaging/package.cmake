# Install rules and the Debian package a site installs with apt. The package's
# Depends are what dpkg-shlibdeps finds the executable links against, plus
# what Qt loads at run time: the media plugins that play the sound cues.
include(GNUInstallDirs)

install(TARGETS mWmsKT RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/mwmskt.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/com.example.mwmskt.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/mwmskt.ini.example README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mwmskt)
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mwmskt)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME mwmskt)

# Made at build time from their sources: the manual page (scdoc), the icon
# at the sizes desktops look for (rsvg-convert), the changelog (from the
# repository, when configured).
find_program(SCDOC scdoc REQUIRED)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(generated ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})
add_custom_command(OUTPUT ${generated}/mWmsKT.1.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
                   COMMAND sh -c "'${SCDOC}' < '${CMAKE_SOURCE_DIR}/packaging/mWmsKT.1.scd' | gzip -9n > '${generated}/mWmsKT.1.gz'"
                   DEPENDS packaging/mWmsKT.1.scd VERBATIM)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/changelog ${MWMSKT_VERSION}
                OUTPUT_FILE ${generated}/changelog)
add_custom_command(OUTPUT ${generated}/changelog.gz
                   COMMAND sh -c "gzip -9nc '${generated}/changelog' > '${generated}/changelog.gz'"
                   DEPENDS ${generated}/changelog VERBATIM)
set(generated_files ${generated}/mWmsKT.1.gz ${generated}/changelog.gz)
foreach(size 16 32 48 64 128 256)
  set(png ${generated}/icons/${size}x${size}/mwmskt.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
                     COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${CMAKE_SOURCE_DIR}/packaging/mwmskt.svg -o ${png}
                     DEPENDS packaging/mwmskt.svg VERBATIM)
  list(APPEND generated_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(package_files ALL DEPENDS ${generated_files})
install(FILES packaging/mwmskt.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated}/mWmsKT.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mwmskt)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mwmskt)
set(CPACK_PACKAGE_VERSION ${MWMSKT_VERSION})
set(CPACK_PACKAGE_VENDOR "mWmsKT")
set(CPACK_PACKAGE_CONTACT "mWmsKT developers <mwmskt@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Warehouse scanning client for handheld terminals and desktops")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Scans goods into stock documents and keeps track of which articles sit in
which storage locations, reading and writing the company's PostgreSQL
database directly. Scans are kept on the terminal's disk first, so none is
lost when the network drops.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-alsa | gstreamer1.0-pulseaudio")
set(CPACK_STRIP_FILES ON)
include(CPack)
