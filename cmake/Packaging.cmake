# The packages, made by CPack from the installed files:
#   `cmake --workflow --preset package`          the Debian package: a build for the prefix
#                                                /usr, stripped, Depends from its libraries;
#   `cmake --workflow --preset windows-package`  for Windows, stromy-<version>-win64.zip to
#                                                unpack and run, and an installer of the same
#                                                name (NSIS) with a Start menu entry and an
#                                                uninstaller.
set(CPACK_PACKAGE_NAME stromy)
# The package's Maintainer field and the name in its changelog's entries: "Name <address>".
# Without an address the package is built all the same, and the changelog's entries name
# "Name <>"; lintian then reports the missing address at both places: malformed-contact and
# bogus-mail-host-in-debian-changelog.
set(STROMY_PACKAGE_MAINTAINER "The stromy authors" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${STROMY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Porovnání stromů: compares two trees typed as lines of integers")
set(CPACK_PACKAGE_DESCRIPTION [[A small desktop tool that compares two rooted, ordered trees with integer
labels. Each tree is typed as a line of integers: its nodes in preorder, each
as its label followed by its number of children. The answer says whether both
lines encode a tree, whether the first tree is balanced and whether a single
change sets the second tree apart from the first.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})

if(WIN32)
    set(CPACK_GENERATOR ZIP NSIS)
    set(CPACK_PACKAGE_VENDOR "The stromy developers")
    set(CPACK_PACKAGE_FILE_NAME stromy-${PROJECT_VERSION}-win64)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY stromy)
    set(CPACK_PACKAGE_EXECUTABLES stromy "Porovnání stromů")
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
    set(CPACK_NSIS_INSTALLED_ICON_NAME stromy.exe)
    set(CPACK_NSIS_DISPLAY_NAME "Porovnání stromů")
    set(CPACK_NSIS_PACKAGE_NAME "Porovnání stromů")
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/window/icons/stromy.ico)
    set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/window/icons/stromy.ico)
    set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
    # A 64-bit installer, Unicode like its texts, for a 64-bit program: it installs into the
    # 64-bit Program Files and registers its uninstaller in the 64-bit registry. NSIS takes
    # the target only before anything else of the script, so it goes first into a copy of
    # CMake's own script template, which CPack finds on the module path before the original.
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in template)
    string(FIND "${template}" "\n" end_of_first_line)
    math(EXPR end_of_first_line "${end_of_first_line} + 1")
    string(SUBSTRING "${template}" 0 ${end_of_first_line} first_line)
    string(SUBSTRING "${template}" ${end_of_first_line} -1 rest)
    file(WRITE ${PROJECT_BINARY_DIR}/nsis/NSIS.template.in
        "${first_line}  Target amd64-unicode\n${rest}")
    list(PREPEND CMAKE_MODULE_PATH ${PROJECT_BINARY_DIR}/nsis)
    include(CPack)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system plugins are only a recommendation of Qt's GUI library, but without one the
# window cannot open. The fonts are those the window's font falls back to, and the one that
# has the pictures the fields draw for control characters. Qt's translations give its own
# texts (the fields' context menu, the error report's buttons) in the user's language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-symbola, qt6-translations-l10n")
include(CPack)
