# Sourced by the Orca scripts: a headless desktop session with a screen reader.
# start_session DIR starts Xvfb, a D-Bus session bus, the accessibility bus,
# speech-dispatcher and Orca with its debug log in DIR; stop_session ends them.
# What Orca speaks is read from its log (spoken_since).

ORCA_PACKAGES=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng at-spi2-core
               dbus dbus-x11 xvfb xdotool python3-pyatspi locales)

SESSION_PIDS=()
SESSION_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Orca speaks Russian only in a Russian locale; it is generated once if missing.
ensure_russian_locale() {
  locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: the locale ru_RU.UTF-8 is missing; as root, enable it in /etc/locale.gen and run locale-gen" >&2
    exit 1
  fi
  sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local limit=$1; shift
  local tries=$((limit * 10))
  while [ $tries -gt 0 ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

start_session() {
  local dir=$1
  mkdir -p "$dir/home" "$dir/runtime" "$dir/prefs" "$dir/home/.config/speech-dispatcher"
  chmod 700 "$dir/runtime"
  export HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/home/.config
  export XDG_CACHE_HOME=$dir/home/.cache XDG_DATA_HOME=$dir/home/.local/share
  export LANG=ru_RU.UTF-8 LANGUAGE=ru LC_ALL=ru_RU.UTF-8
  export NO_AT_BRIDGE=0 GTK_MODULES=
  # No sound card here: speech-dispatcher logs what it is given and plays it nowhere.
  cat >"$dir/home/.config/speech-dispatcher/speechd.conf" <<EOF
LogLevel 5
LogDir "$dir/speechd"
DefaultModule espeak-ng
DefaultLanguage ru
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
AddModule "dummy" "sd_dummy" ""
EOF
  mkdir -p "$dir/speechd"

  local display=${ORCA_DISPLAY:-:$((90 + RANDOM % 100))}
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  SESSION_PIDS+=($!)
  export DISPLAY=$display
  wait_for 10 xdpyinfo || wait_for 10 xdotool getmouselocation || { echo "error: Xvfb did not start" >&2; return 1; }

  eval "$(dbus-launch --sh-syntax)"
  SESSION_PIDS+=("$DBUS_SESSION_BUS_PID")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/atspi.log" 2>&1 &
  SESSION_PIDS+=($!)
  wait_for 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress

  # Orca's own preferences start from its defaults, kept apart from the user's.
  # Its debug log goes to a terminal, which Python writes line by line (to a
  # file it writes in blocks of 8 KiB, long after the words were spoken);
  # script(1) copies the terminal to the log as it comes.
  script -qfec "orca --replace -u '$dir/prefs' --debug-file=/dev/tty" "$dir/orca.log" \
    </dev/null >"$dir/orca.out" 2>&1 &
  SESSION_PIDS+=($!)
  ORCA_LOG=$dir/orca.log
  # Orca is ready once it has said that it has started.
  wait_for 60 grep -q "SPEECH OUTPUT" "$ORCA_LOG" || { echo "error: Orca did not start; see $dir/orca.out" >&2; return 1; }
}

stop_session() {
  local i
  for ((i = ${#SESSION_PIDS[@]} - 1; i >= 0; i--)); do
    kill "${SESSION_PIDS[i]}" 2>/dev/null || true
  done
  # speech-dispatcher was spawned by Orca's client and ends when its last client has gone.
  SESSION_PIDS=()
}

# settle MIN MAX: waits at least MIN seconds, then until Orca has said nothing
# new for 1.5 s, at most MAX seconds in all.
settle() {
  local min=$1 max=$2 start now count previous=-1 quiet_since
  start=$(date +%s.%N)
  quiet_since=$start
  while :; do
    sleep 0.25
    now=$(date +%s.%N)
    count=$(grep -c "SPEECH OUTPUT" "$ORCA_LOG" || true)
    [ "$count" != "$previous" ] && { previous=$count; quiet_since=$now; }
    awk -v n="$now" -v s="$start" -v q="$quiet_since" -v min="$min" -v max="$max" \
      'BEGIN { exit !((n - s >= min && n - q >= 1.5) || n - s >= max) }' && return 0
  done
}

# log_mark: the current length of Orca's log, for spoken_since.
log_mark() { wc -l <"$ORCA_LOG"; }

# spoken_since MARK: every text Orca sent to speech after MARK, one a line
# (line breaks inside a text shown as a space).
spoken_since() {
  tail -n +"$(($1 + 1))" "$ORCA_LOG" | python3 -c '
import re, sys
entries, current = [], None
# The log came through a terminal, which turned each line end into CR LF.
for line in sys.stdin.buffer.read().decode("utf-8", "replace").replace("\r\n", "\n").split("\n"):
    if re.match(r"^\d\d:\d\d:\d\d\.\d+ - ", line) or not line.startswith("      "):
        if current is not None:
            entries.append(current)
        current = None
        m = re.match(r"^.*? - SPEECH OUTPUT: (.*)$", line)
        if m:
            current = m.group(1)
    elif current is not None:
        current += "\n" + line.strip()
if current is not None:
    entries.append(current)
for e in entries:
    e = re.sub(r" ?\{.established.: \w+\}$", "", e.strip())
    if e.startswith(chr(39)) and e.endswith(chr(39)):
        e = e[1:-1]
    print(re.sub(r"[\r\n]+", " ", e).strip())
'
}

# What a walk needs before it starts, for a walk script run as
#   walk_begin NAME SCRIPT [BUILD_DIR] [PACKAGE...]
# The programs of BUILD_DIR (default: build) as KORVANE and BOARD; then,
# outside, the packages and the Russian locale, and the script run again in
# a network namespace with loopback alone (walk_begin does not return there);
# inside, OUT (KORVANE_WALK_DIR or a new folder /tmp/korvane-NAME.*) and its
# TRANSCRIPT.
walk_begin() {
  local name=$1 script=$2 exe
  shift 2
  BUILD_DIR=$(cd "${1:-$ROOT/build}" && pwd)
  [ $# -gt 0 ] && shift
  KORVANE=$BUILD_DIR/app/korvane
  BOARD=$BUILD_DIR/tools/board/korvane-board
  for exe in "$KORVANE" "$BOARD"; do
    [ -x "$exe" ] || { echo "error: $exe is missing; build first" >&2; exit 1; }
  done
  if [ -z "${KORVANE_WALK_INSIDE:-}" ]; then
    need_packages "${ORCA_PACKAGES[@]}" "$@"
    ensure_russian_locale
    if ! { [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; } && ! unshare -rn true 2>/dev/null; then
      echo "error: no network namespace can be made here; the walk runs only where loopback is all there is" >&2
      exit 1
    fi
    export KORVANE_WALK_INSIDE=1
    run_isolated bash "$script" "$BUILD_DIR"
    exit $?
  fi
  OUT=${KORVANE_WALK_DIR:-$(mktemp -d "/tmp/korvane-$name.XXXXXX")}
  mkdir -p "$OUT"
  TRANSCRIPT=$OUT/$name.txt
  : >"$TRANSCRIPT"
}

# note TEXT: printed and written down in the transcript.
note() { echo "$*" | tee -a "$TRANSCRIPT"; }

# focused: the program's focused accessible object, "role|name|text".
focused() { timeout 15 /usr/bin/python3 "$SESSION_HERE/focus.py" korvane 2>/dev/null || true; }

# step TITLE MIN MAX KEYS...: presses the keys, waits, and writes down what Orca spoke.
step() {
  local title=$1 min=$2 max=$3 mark
  shift 3
  mark=$(log_mark)
  xdotool key --delay 200 "$@"
  settle "$min" "$max"
  note "== $title  [keys: $*]"
  spoken_since "$mark" | sed 's/^/   «/; s/$/»/' | tee -a "$TRANSCRIPT"
}

# tab_until REGEX [KEY]: Tab (or the key given) until the focused object's
# "role|name|text" matches, at most 120 presses; quiet in between. Each
# focus seen is kept in OUT/focus.log.
tab_until() {
  local regex=$1 key=${2:-Tab} i now
  for ((i = 0; i < 120; i++)); do
    now=$(focused)
    echo "$now" >>"$OUT/focus.log"
    echo "$now" | grep -Eq -- "$regex" && return 0
    xdotool key "$key"
    sleep 0.3
  done
  note "error: no control matching $regex was reached"
  return 1
}
