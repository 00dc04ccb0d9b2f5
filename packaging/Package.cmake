# The Debian package: `cpack` in the build tree makes corvane_<version>_<architecture>.deb of what
# `cmake --install` installs, laid out under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane developers")
set(CPACK_PACKAGE_CONTACT "Corvane developers <team@corvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "NTRIP client relaying GNSS corrections to a receiver")
# The long description, kept within the 80 columns that Debian's tools show.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Corvane connects to an NTRIP caster, asks for one correction stream (a\n"
       "mount point) and relays its bytes unchanged to the serial port of a GNSS\n"
       "receiver, sending the receiver's position to the caster as it goes. It runs\n"
       "as a window or, without one, as a service: the package brings a user unit\n"
       "and a system unit template (corvane@USER.service) for it.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://corvane.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The build keeps its debug information; the package does not.
set(CPACK_STRIP_FILES ON)
# The libraries the program and its modules link, read from the binaries by dpkg-shlibdeps; Qt's
# platform plugins, which the window loads by name, are no link of theirs, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The font that gives the dialogs the size their templates give them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")

# What Debian asks of every package beside the program: its copyright and, gzipped without a time
# stamp, its change log.
set(corvane_docdir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${corvane_docdir})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND gzip -9 -n -f -k ${CMAKE_BINARY_DIR}/packaging/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_CURRENT_LIST_DIR}/changelog.in)
add_custom_target(corvane_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${corvane_docdir})

include(CPack)
