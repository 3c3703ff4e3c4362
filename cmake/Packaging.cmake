# The Debian package, built by CPack from the install rules (cmake/Install.cmake):
#   cpack -G DEB  ->  corvala-console_<version>_amd64.deb
# Dependencies come from the binaries (dpkg-shlibdeps). The desktop's own triggers pick up
# the menu entries, icons and metainfo; nothing else needs registering.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${CORVALA_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Corvala developers")
set(CPACK_PACKAGE_CONTACT "${CORVALA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVALA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVALA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test console for the interface boards of a home-built cockpit")
# CPack puts the summary first; the rest is the long description (lines under 80).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop test console for the interface boards of a home-built
flight-simulator cockpit (switches, LEDs, 7-segment displays, data lines,
analog inputs). One window shows which boards are present and what each can
do, drives outputs by hand, reads an analog input, shows switch events live
and runs a blink test over every LED and digit of a board.
.
Without the board maker's device library it runs on a simulated one shipped
in a private directory; corvala-panel shows what the console makes the
simulated boards do and presses their switches.")
# The simulated library in usr/lib/corvala/ needs no ldconfig (it is loaded by path), but
# CPack adds an ldconfig call to postinst and postrm for any library under usr/lib/*; lintian
# warns about it (maintscript-calls-ldconfig), which is harmless.
include(CPack)
