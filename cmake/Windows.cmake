# The Windows build (cross-built with cmake/mingw-w64.cmake): the program's
# resources and the download, applied to the targets the directories made.
# Included last, in place of Install.cmake.
enable_language(RC)

# korvane_resources(TARGET DESCRIPTION): the icon "ICON0", 16 to 256 pixels,
# and a version record.
function(korvane_resources target description)
  set(KORVANE_EXE ${target})
  set(KORVANE_DESCRIPTION ${description})
  set(KORVANE_ICO ${PROJECT_SOURCE_DIR}/app/icons/korvane.ico)
  configure_file(${PROJECT_SOURCE_DIR}/app/korvane.rc.in ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
endfunction()

# A window program: no console of its own.
set_target_properties(korvane PROPERTIES WIN32_EXECUTABLE ON)
korvane_resources(korvane-board "Korvane's simulated aREST board on 127.0.0.1")
korvane_resources(korvane "Korvane: drives an aREST board over HTTP")

# The download: the program and the simulator, and exactly the libraries,
# Qt plugins and translation they load, Qt Charts and Serial Port with the
# pages that link them.
set(KORVANE_WIN_CACHE_QT ${KORVANE_WIN_CACHE}/qt)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(KORVANE_GCC_DLLS ${libgcc} DIRECTORY)
set(KORVANE_RUNTIME_DLLS
  ${KORVANE_GCC_DLLS}/libstdc++-6.dll
  ${KORVANE_GCC_DLLS}/libgcc_s_seh-1.dll
  /usr/${KORVANE_MINGW}/lib/libwinpthread-1.dll
  ${KORVANE_WIN_CACHE_QT}/bin/Qt6Core.dll
  ${KORVANE_WIN_CACHE_QT}/bin/Qt6Gui.dll
  ${KORVANE_WIN_CACHE_QT}/bin/Qt6Widgets.dll
  ${KORVANE_WIN_CACHE_QT}/bin/Qt6Charts.dll
  ${KORVANE_WIN_CACHE_QT}/bin/Qt6SerialPort.dll
  ${KORVANE_WIN_CACHE}/curl/bin/libcurl.dll)

install(TARGETS korvane korvane-board RUNTIME DESTINATION .)
install(FILES ${KORVANE_RUNTIME_DLLS} DESTINATION .)
install(FILES ${KORVANE_WIN_CACHE_QT}/plugins/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${KORVANE_WIN_CACHE_QT}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
# Qt's Russian texts, the host's own file (a .qm is the same on every
# system). With Qt's DLLs beside the program and no qt.conf, Qt takes the
# program's folder for its prefix, and so looks in translations/ there.
find_file(KORVANE_QTBASE_RU qtbase_ru.qm PATHS ${QT_HOST_PATH}/share/qt6/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KORVANE_QTBASE_RU)
  message(FATAL_ERROR "Qt's Russian texts (qtbase_ru.qm) are missing: install qt6-translations-l10n")
endif()
install(FILES ${KORVANE_QTBASE_RU} DESTINATION translations)
# Which licence the programs are under, with the GNU texts as Debian has
# them, since Qt Charts puts korvane under the GPL and Qt's DLLs come along.
set(KORVANE_GPL3 "LICENSES\\GPL-3.txt")
set(KORVANE_LGPL3 "LICENSES\\LGPL-3.txt")
set(KORVANE_QT_SOURCE "
The Qt DLLs here are built unchanged from Debian 12's source packages
qt6-base, qt6-charts and qt6-serialport of Qt ${Qt6_VERSION}, by
scripts/windows-deps.sh of Korvane's source.
")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE KORVANE_MIT)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/COPYING.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/COPYING.txt DESTINATION .)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION LICENSES RENAME GPL-3.txt)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION LICENSES RENAME LGPL-3.txt)
# The libraries come with their symbols; the download needs none of them.
install(CODE "
  file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\")
  foreach(binary \${binaries})
    execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded \${binary} COMMAND_ERROR_IS_FATAL ANY)
  endforeach()")

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop tool that drives an aREST board over HTTP")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
find_program(KORVANE_MAKENSIS makensis)
if(KORVANE_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
  set(CPACK_NSIS_EXECUTABLE ${KORVANE_MAKENSIS})
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Korvane)
  set(CPACK_NSIS_DISPLAY_NAME Korvane)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/app/icons/korvane.ico)
  set(CPACK_NSIS_INSTALLED_ICON_NAME korvane.exe)
  set(CPACK_PACKAGE_EXECUTABLES korvane Korvane)
  # The installer shows it before it installs.
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_BINARY_DIR}/COPYING.txt)
endif()
include(CPack)
