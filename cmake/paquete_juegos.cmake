# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack between the install into its staging folder and the making of
# the Debian package: moves the program from /usr/bin to /usr/games, where
# Debian keeps games, drops the compiler's .comment section from it, and
# points the desktop entry there.
set(raiz "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${raiz}/bin/serpientes")
    message(FATAL_ERROR "the program is not in the staging folder: ${raiz}/bin/serpientes")
endif()
file(MAKE_DIRECTORY "${raiz}/games")
file(RENAME "${raiz}/bin/serpientes" "${raiz}/games/serpientes")
if(CPACK_SERPIENTES_OBJCOPY)
    execute_process(COMMAND "${CPACK_SERPIENTES_OBJCOPY}" --remove-section=.comment "${raiz}/games/serpientes"
                    COMMAND_ERROR_IS_FATAL ANY)
endif()
file(GLOB resto "${raiz}/bin/*")
if(NOT resto)
    file(REMOVE_RECURSE "${raiz}/bin")
endif()

file(GLOB entradas "${raiz}/share/applications/*.desktop")
foreach(entrada IN LISTS entradas)
    file(READ "${entrada}" texto)
    string(REPLACE "${CPACK_PACKAGING_INSTALL_PREFIX}/bin/serpientes" "${CPACK_PACKAGING_INSTALL_PREFIX}/games/serpientes"
                   texto "${texto}")
    file(WRITE "${entrada}" "${texto}")
endforeach()
