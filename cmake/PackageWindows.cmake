# The Windows packages, made from the cross-build by
# scripts/package-windows.sh (make package-windows): the setup
# kolbrant-<version>-setup.exe (NSIS) and the portable
# kolbrant-<version>-win64.zip in the build folder, signed when
# KOLBRANT_SIGN_PKCS12 names a certificate in the environment.
#
# Needs makensis (Debian package nsis) and zip; signing needs osslsigncode
# (scripts/install-deps.sh --windows installs all three).
find_program(KOLBRANT_MAKENSIS makensis)
find_program(KOLBRANT_ZIP zip)
if(NOT KOLBRANT_MAKENSIS OR NOT KOLBRANT_ZIP)
    message(FATAL_ERROR "makensis or zip not found: they make the Windows packages "
        "(Debian packages nsis and zip; scripts/install-deps.sh --windows installs them)")
endif()
kolbrant_windows_icon(_kolbrant_ico)
set(KOLBRANT_WINDOWS_PACKAGES
    ${CMAKE_BINARY_DIR}/kolbrant-${PROJECT_VERSION}-setup.exe
    ${CMAKE_BINARY_DIR}/kolbrant-${PROJECT_VERSION}-win64.zip)
add_custom_target(package-windows
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/package-windows.sh ${CMAKE_BINARY_DIR}
            ${PROJECT_VERSION} ${KOLBRANT_HOMEPAGE}
    DEPENDS kolbrant kolbrant-scan kolbrant_windows_icon
    BYPRODUCTS ${KOLBRANT_WINDOWS_PACKAGES}
    COMMENT "Making the Windows setup and zip"
    VERBATIM)
unset(_kolbrant_ico)
