# The tests on Windows, included at the end of tests/CMakeLists.txt: they
# run under Wine through the toolchain's emulator. Those that test Linux
# alone are kept out of the build and reported as disabled.
set(korvane_linux_only
  # ICMP sockets and their replies; Windows probes through IcmpSendEcho,
  # tested by tst_ping_win.
  tst_ping tst_pingpacket tst_pingreplies
  # The socket helper's descriptor owner is tested with pipes and files.
  tst_net
  # The simulator as a process, watched with Linux sockets; its core and the
  # download's run (test-windows.sh) are tested on Windows too.
  tst_board_process
  # Run the program directly; test_entry_process_win and
  # test_close_process_win run it under Wine.
  test_entry_process
  test_close_process
)
foreach(test ${korvane_linux_only})
  if(TARGET ${test})
    set_target_properties(${test} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  set_tests_properties(${test} PROPERTIES DISABLED ON)
endforeach()

# The cases that need loopback alone check for it (LoopbackOnlyWin.h); the
# link test also switches the namespace's echo off, which no other test may
# see.
target_link_libraries(korvane_loopbackonly INTERFACE iphlpapi ws2_32)
set_tests_properties(tst_linktest PROPERTIES RUN_SERIAL ON)

# What only the Windows build has.
add_korvane_test(tst_ping_win windows/tst_ping_win.cpp korvane_link)
add_korvane_test(tst_proxy_win windows/tst_proxy_win.cpp korvane_link)

# The program as a real process on X, through Wine's own window system. Wine
# ties its desktop to the display its server started with, and the other
# tests start theirs with none: this one runs alone, on a server of its own.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/korvane-wine.sh
  CONTENT "#!/bin/sh\nwineserver -k 2>/dev/null\nexec '${PROJECT_SOURCE_DIR}/scripts/wine-run.sh' '$<TARGET_FILE:korvane>' \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_test(NAME test_entry_process_win
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/test_entry_process.sh ${CMAKE_CURRENT_BINARY_DIR}/korvane-wine.sh)
add_test(NAME test_close_process_win
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/test_close_process.sh ${CMAKE_CURRENT_BINARY_DIR}/korvane-wine.sh)
set_tests_properties(test_entry_process_win test_close_process_win PROPERTIES TIMEOUT 120 SKIP_REGULAR_EXPRESSION "SKIP:" RUN_SERIAL ON)
add_korvane_test(tst_resources_win windows/tst_resources_win.cpp version)
target_compile_definitions(tst_resources_win PRIVATE KORVANE_EXE="$<TARGET_FILE:korvane>"
  KORVANE_BOARD_EXE="$<TARGET_FILE:korvane-board>" KORVANE_VERSION="${PROJECT_VERSION}")
add_dependencies(tst_resources_win korvane korvane-board)
# The Qt modules beyond qtbase; test-windows.sh runs it from the download too.
add_korvane_test(tst_qtmodules_win windows/tst_qtmodules_win.cpp Qt6::Charts Qt6::SerialPort)
# Serial ports by their Windows names, and the list of them.
add_korvane_test(tst_serial_win windows/tst_serial_win.cpp korvane_testwindow)
