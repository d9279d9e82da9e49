# Install rules and the Debian package a site installs with apt. The package's
# Depends are what dpkg-shlibdeps finds the executable links against, plus
# what Qt loads at run time: the media plugins that play the sound cues.
include(GNUInstallDirs)

# The project's identity, permanent once published: AppStream and the
# desktops' software centres know the client by this id for good. It is on
# the project's own name space at GitHub (io.github.<organisation>), which the
# project can hold without a domain of its own; the homepage is under the same
# name.
set(MWMSKT_APPSTREAM_ID io.github.mwmskt.mwmskt)
set(MWMSKT_HOMEPAGE https://github.com/mwmskt/mwmskt)
# Whom a site reaches about the package: the one who builds it for the site,
# not the project (scripts/package takes it from DEBFULLNAME and DEBEMAIL,
# as Debian's own tools do). Without it no package is built.
set(MWMSKT_MAINTAINER "" CACHE STRING "The package's maintainer, as 'Name <address>'")

# Debian's place, named after the package (GNUInstallDirs' is after the project).
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/mwmskt)
install(TARGETS mWmsKT RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/mwmskt.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/mwmskt.ini.example packaging/copyright DESTINATION ${docdir})

# The README, with the pictures it shows, at the same places beside it so
# that its links hold; only those it links.
file(READ README.md readme)
string(REGEX MATCHALL "\\(docs/screens/[^)]+\\.png\\)" pictures "${readme}")
list(TRANSFORM pictures REPLACE "[()]" "")
list(REMOVE_DUPLICATES pictures)
install(FILES README.md DESTINATION ${docdir})
install(FILES ${pictures} DESTINATION ${docdir}/docs/screens)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)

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
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/changelog ${MWMSKT_VERSION} "${MWMSKT_MAINTAINER}"
                OUTPUT_FILE ${generated}/changelog COMMAND_ERROR_IS_FATAL ANY)
# AppStream's metadata, with this version as its release.
if(MWMSKT_VERSION MATCHES "~")
  set(MWMSKT_RELEASE_TYPE development)
else()
  set(MWMSKT_RELEASE_TYPE stable)
endif()
configure_file(packaging/${MWMSKT_APPSTREAM_ID}.metainfo.xml.in ${generated}/${MWMSKT_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${MWMSKT_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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
install(FILES ${generated}/changelog.gz DESTINATION ${docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mwmskt)
set(CPACK_PACKAGE_VERSION ${MWMSKT_VERSION})
set(CPACK_PACKAGE_VENDOR "mWmsKT")
set(CPACK_PACKAGE_CONTACT "${MWMSKT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MWMSKT_HOMEPAGE})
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
