# The tests on Windows, included at the end of tests/CMakeLists.txt: they
# run under Wine through the toolchain's emulator. Those that test Linux
# alone are kept out of the build and reported as disabled.
set(korvane_linux_only
  # ICMP sockets and their replies; Windows probes through IcmpSendEcho,
  # tested by tst_ping_win.
  tst_ping tst_pingpacket tst_pingreplies
  # The simulator is a Linux program; the Windows tests use it natively.
  tst_board tst_board_input tst_board_process
  # A network namespace of its own, made in the test process.
  tst_linktest tst_robustness_input
  # The program under a shell on X; test-windows.sh runs the download instead.
  test_entry_process
)
foreach(test ${korvane_linux_only})
  if(TARGET ${test})
    set_target_properties(${test} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  set_tests_properties(${test} PROPERTIES DISABLED ON)
endforeach()

# What only the Windows build has.
add_korvane_test(tst_ping_win windows/tst_ping_win.cpp korvane_link)
add_korvane_test(tst_proxy_win windows/tst_proxy_win.cpp korvane_link)
