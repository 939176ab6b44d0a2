#!/usr/bin/env bash
# The set-up helpers of scripts/common.sh against stand-ins for apt and
# sudo: a first install shows one line per step and keeps apt's own output
# in a log that a failure names; and every tool the tests look for comes
# from a package the set-up installs, so that no case skips for want of it.
# Usage: scripts/test-setup.sh   (CTest runs it)
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Stand-ins: nothing is installed, apt-get talks as much as a first run's
# does (STUB_FAIL names the apt-get command that fails), sudo runs what it
# is given, and id says what STUB_UID says.
mkdir -p "$work/bin"
cat > "$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat > "$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >> "$STUB_CALLS"
for i in $(seq 450); do echo "Unpacking package-$i ..."; echo "Setting up package-$i ..." >&2; done
case " $* " in
  *" --download-only "*) what=download ;;
  *" install "*) what=install ;;
  *) what=update ;;
esac
[ "$what" = "${STUB_FAIL:-}" ] && { echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"; exit 100; }
exit 0
EOF
cat > "$work/bin/sudo" <<'EOF'
#!/bin/sh
echo "sudo $*" >> "$STUB_CALLS"
[ "$1" = -v ] && exit 0
exec "$@"
EOF
cat > "$work/bin/id" <<'EOF'
#!/bin/sh
[ "$1" = -u ] && { echo "${STUB_UID:-0}"; exit 0; }
exec /usr/bin/id "$@"
EOF
chmod +x "$work/bin/"*

# install UID [STUB_FAIL]: need_packages for two packages; sets out, rc, calls.
install() {
  local build=$work/build-$1-${2:-ok}
  rm -f "$work/calls"
  rc=0
  out=$(PATH=$work/bin:$PATH STUB_UID=$1 STUB_FAIL=${2:-} STUB_CALLS=$work/calls KORVANE_BUILD_DIR=$build \
    bash -c 'source "$1/common.sh"; need_packages xvfb curl; echo "after: installed"' sh "$here" 2>&1) || rc=$?
  calls=$(cat "$work/calls" 2>/dev/null)
  log=$build/apt.log
}

for uid in 0 1000; do
  install $uid
  [ "$rc" -eq 0 ] || fail "uid $uid: need_packages ended with $rc: $out"
  lines=$(wc -l <<<"$out")
  [ "$lines" -le 6 ] || fail "uid $uid: $lines lines on the terminal, not one per step: $(head -n 8 <<<"$out")"
  grep -q "^Installing 2 packages: xvfb curl$" <<<"$out" || fail "uid $uid: no line says what is installed: $out"
  grep -qF "$log" <<<"$out" || fail "uid $uid: the log is not named: $out"
  grep -q "^after: installed$" <<<"$out" || fail "uid $uid: the script did not go on"
  [ "$(grep -c '^Unpacking package-' "$log")" -eq 1350 ] || fail "uid $uid: the log lacks apt's standard output"
  [ "$(grep -c '^Setting up package-' "$log")" -eq 1350 ] || fail "uid $uid: the log lacks apt's standard error"
  # Three steps, the install given the packages both times, each as root.
  [ "$(grep -c '^apt-get -o DPkg::Lock::Timeout=600 ' <<<"$calls")" -eq 3 ] || fail "uid $uid: not three apt-get runs that wait for the lock: $calls"
  grep -q 'apt-get .*install -y --no-install-recommends --download-only xvfb curl$' <<<"$calls" || fail "uid $uid: no download step: $calls"
  grep -q 'apt-get .*install -y --no-install-recommends xvfb curl$' <<<"$calls" || fail "uid $uid: no install step: $calls"
  if [ "$uid" -eq 0 ]; then
    grep -q '^sudo' <<<"$calls" && fail "root went through sudo: $calls"
  else
    [ "$(head -n 1 <<<"$calls")" = "sudo -v" ] || fail "sudo did not ask for its password before the output went to the log: $calls"
    [ "$(grep -c '^sudo env DEBIAN_FRONTEND=noninteractive apt-get ' <<<"$calls")" -eq 3 ] || fail "apt-get did not run through sudo: $calls"
  fi
done
[ "$failed" -eq 0 ] && echo "PASS: a first install shows one line per step, apt's output in the log it names"

for step in update download install; do
  install 0 "$step"
  [ "$rc" -ne 0 ] || fail "a failing apt-get $step did not stop the run"
  grep -q "^after: installed$" <<<"$out" && fail "the run went on after apt-get $step failed"
  grep -q "^error: .* failed: apt-get exited with 100. Its last lines:$" <<<"$out" || fail "no error line for apt-get $step: $out"
  grep -q "E: Sub-process /usr/bin/dpkg returned an error code (1)" <<<"$out" || fail "apt's own error is not shown for $step: $out"
  grep -qF "apt's full output: $log" <<<"$out" || fail "the failure does not name the log for $step: $out"
  [ "$(wc -l <<<"$out")" -le 20 ] || fail "the failure of $step prints $(wc -l <<<"$out") lines"
done
[ "$failed" -eq 0 ] && echo "PASS: a failing step says so with apt's last lines and names the log"

# The tools the tests look for, and skip without: each is installed by a
# package of the lists or one they depend on. Checked where the tool is
# here, so that dpkg knows which package it came with.
read -ra packages < <(bash -c 'source "$1/common.sh"; echo "${BUILD_PACKAGES[*]} ${TEST_PACKAGES[*]}"' sh "$here")
listed=" $(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${packages[@]}" | grep -v '^ ' | sort -u | paste -sd ' ') "
for tool in curl xvfb-run xauth xdotool dbus-run-session /usr/libexec/at-spi-bus-launcher unshare ip clang++-14; do
  path=$(command -v "$tool") || { echo "SKIP: $tool is not installed here, so which package has it is not known"; continue; }
  # dpkg may know it by its name before /usr was merged (/bin/ip for
  # /usr/sbin/ip); a tool of one's own earlier on PATH hides the system's.
  package=
  for candidate in "$(readlink -f "$path")" "$path" /usr/bin/"${tool##*/}" /usr/sbin/"${tool##*/}"; do
    for name in "$candidate" "${candidate#/usr}"; do
      [ -n "$package" ] || package=$(dpkg -S "$name" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    done
  done
  [ -n "$package" ] || { echo "SKIP: $path is in no Debian package, so which one brings $tool is not known here"; continue; }
  [[ $listed == *" $package "* ]] || fail "$tool comes from $package, which the set-up does not install, nor anything it depends on"
done
[ "$failed" -eq 0 ] && echo "PASS: every tool the tests look for is in the set-up's package lists"
exit "$failed"
