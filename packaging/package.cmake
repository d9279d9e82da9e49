# Install rules and the Debian package a site installs with apt. The package's
# Depends are what dpkg-shlibdeps finds the executable links against, plus
# what Qt loads at run time: the media plugins that play the sound cues.
include(GNUInstallDirs)

install(TARGETS mWmsKT RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/mwmskt.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/mwmskt.ini.example README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mwmskt)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mwmskt)
set(CPACK_PACKAGE_VENDOR "mWmsKT")
set(CPACK_PACKAGE_CONTACT "mWmsKT developers <mwmskt@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Warehouse scanning client for handheld terminals and desktops")
set(CPACK_PACKAGE_DESCRIPTION
    "Scans goods into stock documents and keeps track of which articles sit in which storage locations, reading and writing the company's PostgreSQL database directly.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-alsa | gstreamer1.0-pulseaudio")
set(CPACK_STRIP_FILES ON)
include(CPack)
