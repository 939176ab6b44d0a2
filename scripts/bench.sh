#!/usr/bin/env bash
# Builds the benchmarks and runs them all; prints one line per figure.
# Not part of the test suite. Usage: scripts/bench.sh [build dir]
source "$(dirname "$0")/common.sh"
need_packages "${BUILD_PACKAGES[@]}" xvfb xauth iproute2 util-linux nftables
BUILD=${1:-$BUILD}
build "$BUILD" -DKORVANE_BENCH=ON
BENCH=$BUILD/bench

# run_isolated (common.sh): only loopback exists in there, so no benchmark
# traffic can leave the machine.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/startup/bench_startup" --platform offscreen
run_isolated xvfb-run -a "$BENCH/startup/bench_startup" --platform xcb
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/request/bench_request"
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/replies/bench_replies"
run_isolated xvfb-run -a "$BENCH/repaint/bench_repaint"
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/growth/bench_growth"
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/log/bench_log"
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/log/bench_logview"
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/json/bench_json"
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/graph/bench_graph"
run_isolated "$BENCH/board/bench_board"
# Its silent /24 is an nftables drop rule inside the namespace.
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/scan/bench_scan"
run_isolated "$BENCH/serial/bench_serial"
# At the window's own time-outs: about three minutes.
run_isolated env QT_QPA_PLATFORM=offscreen "$BENCH/freezes/bench_freezes"
# The probe's own benchmark, per socket kind; it makes a namespace of its own too.
if [ -x "$BENCH/ping/bench_ping" ]; then
  run_isolated "$BENCH/ping/bench_ping"
fi
