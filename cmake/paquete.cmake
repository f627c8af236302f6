# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB in a build folder (scripts/paquete.sh
# makes a Release build and runs it) writes serpientes_VERSION_ARCH.deb with
# whatever the install rules put under /usr. Included by the top level after
# those rules.

set(SERPIENTES_PAGINA https://github.com/serpientes/serpientes)
set(SERPIENTES_DESARROLLADORES "Serpientes y Escaleras developers <serpientes@serpientes.github.io>")

set(CPACK_PACKAGE_NAME serpientes)
set(CPACK_PACKAGE_VENDOR "Serpientes y Escaleras developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SERPIENTES_DESARROLLADORES})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "snakes and ladders for two players over a serial cable or a network")
# What a player reads in the package manager: the summary, then Debian's
# extended description, lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Serpientes y Escaleras is snakes and ladders for two players, each at a
computer of their own: the two computers are joined by a null-modem serial
cable, USB serial adapters or a TCP network connection, and both windows
show the same game. Both players roll for the turn order, then take turns
rolling the die; ladders lead up, snakes lead down, and the first token to
land exactly on square 100 wins.
.
The game speaks Spanish. Two windows on one computer can play each other
through a virtual cable made with socat.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SERPIENTES_PAGINA})
# The libraries the program needs are read from the program itself
# (dpkg-shlibdeps, Debian package dpkg-dev; CPack finds the program with
# file). Qt's own texts in Spanish, such as the buttons of the message boxes,
# come from qt6-translations-l10n: recommended, since the game plays without.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS socat)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install runs with DESTDIR set and the prefix /usr, so the desktop entry
# names /usr/bin/serpientes rather than CPack's staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The staging step also drops the compiler's .comment section, as Debian's
# own packaging tools do.
set(CPACK_SERPIENTES_OBJCOPY ${CMAKE_OBJCOPY})
# Debian keeps the programs of games in /usr/games: the package moves the
# program there once it is installed in CPack's staging folder.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/paquete_juegos.cmake)
set(CPACK_GENERATOR DEB)

include(CPack)
