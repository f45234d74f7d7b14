# The Debian package, built by `cmake --workflow --preset package`: the installed files of a
# build for the prefix /usr, stripped, with Depends computed from the binary's libraries.
set(CPACK_GENERATOR DEB)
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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system plugins are only a recommendation of Qt's GUI library, but without one the
# window cannot open. The fonts are those the window's font falls back to, and the one that
# has the pictures the fields draw for control characters. Qt's translations give its own
# texts (the fields' context menu, the error report's buttons) in the user's language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-symbola, qt6-translations-l10n")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
