# Installation and the Debian package (included last, when every target exists).
include(GNUInstallDirs)

# Manual pages go in compressed, as Debian wants them. Each is built with its
# program, so that building only the programs leaves all that install needs.
function(korvane_install_man program page)
  set(source ${PROJECT_SOURCE_DIR}/packaging/${page})
  set(packed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${source} ${packed}
    DEPENDS ${source} VERBATIM)
  add_custom_target(man_${page} ALL DEPENDS ${packed})
  add_dependencies(${program} man_${page})
  install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# Installed programs are stripped, as `cmake --install --strip` would make
# them: their debugging symbols stay in the build tree.
install(CODE "set(CMAKE_INSTALL_DO_STRIP ON)")

if(TARGET korvane)
  install(TARGETS korvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  korvane_install_man(korvane korvane.1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/korvane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/app/icons/korvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME korvane.png)
  endforeach()
endif()
# Which licence the built programs are under; Debian's own copies of the
# GNU texts are on every system, and its policy wants them named, not copied.
set(KORVANE_GPL3 /usr/share/common-licenses/GPL-3)
set(KORVANE_LGPL3 /usr/share/common-licenses/LGPL-3)
set(KORVANE_QT_SOURCE "")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE KORVANE_MIT)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(TARGET korvane-board)
  install(TARGETS korvane-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  korvane_install_man(korvane-board korvane-board.1)
endif()

# The package lets every group open ICMP echo sockets, as systemd does by
# default, so that "Тест" works for any user without privileges; its scripts
# apply that at once and put the old range back on removal. Only the
# package: an install elsewhere (~/.local) has no say over the system.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-korvane-ping.conf DESTINATION lib/sysctl.d
        COMPONENT system EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# Everything, then the part for the system alone.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};korvane;ALL;/;${CMAKE_BINARY_DIR};korvane;system;/")
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane developers")
set(CPACK_PACKAGE_CONTACT "Korvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop tool that drives an aREST board over HTTP")
# One string with its own line breaks: CPack would join several strings
# with semicolons, and Debian wants the lines short.
set(CPACK_PACKAGE_DESCRIPTION "Korvane sets the pins of a microcontroller board running the aREST
framework, reads them back and has the board send infrared remote-control
codes, one HTTP GET per click. The package also holds korvane-board, a
simulated board on 127.0.0.1 for trying the program without hardware.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvane developers")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what the library scan finds: Qt's own Russian texts, which the
# program loads as a file at start-up, and the sysctl that applies the ping
# range at install and at boot; and the Qt modules beyond qtbase, which the
# scan finds only once the program links them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, procps, libqt6charts6 (>= ${Qt6Charts_VERSION}), libqt6serialport6 (>= ${Qt6SerialPort_VERSION})")
# The face the window is drawn in where "MS Sans Serif" is not there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libnss-mdns")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
