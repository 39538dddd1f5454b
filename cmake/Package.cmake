# The Debian package, made by CPack from the install rules:
# build/kolbrant_0.3_amd64.deb (make package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolbrant)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${KOLBRANT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bracket checker for curly-brace blocks")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kolbrant checks text files for unbalanced round and square brackets inside
curly-brace blocks. A window lets the user pick a folder and scan all of its
files; the findings go, in Czech, into a plain-text and a BBCode report.
.
The command kolbrant-scan does the same without a window and can print its
findings for editors and CI as GNU messages, JSON Lines or SARIF.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KOLBRANT_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ICU, which the listing loads only when it sorts, so that no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KOLBRANT_ICU_PACKAGE}")
# Qt's standard buttons in Czech; xdg-open, to open a report.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
