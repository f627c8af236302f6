# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a folder of its own and checks what the desktop
# reads of it: the AppStream metadata with the desktop entry and the icon it
# names (appstreamcli validate-tree), and the desktop entry itself
# (desktop-file-validate). A validator that is missing is skipped.
#   cmake -DBINARIOS=build -DDESTINO=folder -DID=... [-DAPPSTREAMCLI=...] [-DDESKTOP_FILE_VALIDATE=...] -P this
file(REMOVE_RECURSE "${DESTINO}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARIOS}" --prefix "${DESTINO}"
                RESULT_VARIABLE estado OUTPUT_QUIET)
if(estado)
    message(FATAL_ERROR "cmake --install failed: ${estado}")
endif()
foreach(instalado bin/serpientes share/applications/${ID}.desktop share/icons/hicolor/scalable/apps/${ID}.svg
                  share/metainfo/${ID}.metainfo.xml share/doc/serpientes/README.md)
    if(NOT EXISTS "${DESTINO}/${instalado}")
        message(FATAL_ERROR "not installed: ${instalado}")
    endif()
endforeach()

if(APPSTREAMCLI)
    execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net "${DESTINO}" RESULT_VARIABLE estado)
    if(estado)
        message(FATAL_ERROR "appstreamcli validate-tree found faults")
    endif()
endif()
if(DESKTOP_FILE_VALIDATE)
    # It ends well even with warnings; any remark counts here.
    execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${DESTINO}/share/applications/${ID}.desktop"
                    RESULT_VARIABLE estado OUTPUT_VARIABLE dicho ERROR_VARIABLE dicho)
    if(estado OR NOT dicho STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate: ${dicho}")
    endif()
    message(STATUS "desktop-file-validate: no remarks")
endif()
