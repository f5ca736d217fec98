#!/usr/bin/env bash
# A whole network game between two running programs, each on a virtual display of its own,
# driven through xdotool as two players would: the host listens on any free port (read from
# its log), the guest joins by address and port, the host starts; a force turn is played and
# passed, chat lines cross both ways, the network file follows each force turn without ever
# being seen half written, and a guest that is killed outright ends the host's game with a
# notice. The first join goes over IPv6 (::1, where the machine has IPv6) while idle
# connections are open to the host, and a guest stopped during its turn (SIGSTOP) is reported
# on the host, which goes on once the guest runs again. Then both programs start again and
# restart the saved network game through the handshake of the load screen, with the message
# log of the file, and an orderly quit of the guest is told on the host.
#
#   two_programs.sh <program> [work folder]
#
# Every step waits for what the program writes in its debug log (generous limits, never a
# fixed pause as a check). TAVIK_NETGAME_DISPLAYS=":N :M" uses two running X servers instead
# of starting its own. Exit 77 (skipped) without xdotool or Xvfb.
set -uo pipefail
program="$1"
work="${2:-}"
own_work=""
if [[ -z "$work" ]]; then
  work="$(mktemp -d)"
  own_work="$work"
fi
limit=90 # seconds for any one step
# A peer silent for a quarter of this is reported, for all of it lost: short enough for the
# frozen guest below, long enough that a loaded machine never trips it.
silence_ms=20000

for tool in xdotool Xvfb; do
  command -v "$tool" >/dev/null || { echo "two_programs: $tool is not installed" >&2; exit 77; }
done

servers=()
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  for who in host guest; do
    echo "---- $who debug.out" >&2
    tail -n 40 "$work/$who/user/debug.out" >&2 2>/dev/null
    echo "---- $who stderr" >&2
    tail -n 20 "$work/$who/stderr.txt" >&2 2>/dev/null
  done
  exit 1
}

# Two displays: the ones given, or two servers of our own on free numbers.
declare -A display
if [[ -n "${TAVIK_NETGAME_DISPLAYS:-}" ]]; then
  read -r display[host] display[guest] <<<"$TAVIK_NETGAME_DISPLAYS"
else
  for who in host guest; do
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display.$who" >/dev/null 2>&1 &
    servers+=("$!")
    # It writes the number and a new line once it is ready.
    for _ in $(seq $((limit * 5))); do
      [[ "$(wc -l <"$work/display.$who")" -ge 1 ]] && break
      sleep 0.2
    done
    number="$(tr -dc '0-9' <"$work/display.$who")"
    [[ -n "$number" ]] || fail "Xvfb did not start"
    display[$who]=":$number"
  done
fi

declare -A pid window
# Starts the program of `who`; a program that ends before it shows its window (a display that
# refused the connection on a loaded machine) is given two more tries.
start() { # who
  local try
  for try in 1 2 3; do
    startOnce "$1" && return 0
    echo "two_programs: the $1 program ended at its start (try $try): $(tail -n 3 "$work/$1/stderr.txt" 2>/dev/null)" >&2
    sleep 1
  done
  fail "the $1 program ended at its start"
}
startOnce() { # who
  local who="$1" dir="$work/$1"
  mkdir -p "$dir/user" "$dir/config"
  # Mesa's software GL driver, which SDL opens for the window, keeps two small blocks at exit
  # that the leak checker reports under the program's name (the suppressions cannot name it);
  # the session layer's leaks are checked by its own tests.
  (cd "$dir" && exec env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" DISPLAY="${display[$who]}" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy TAVIK_WINDOWED=1 \
    VORN_NET_SILENCE_MS="$silence_ms" TAVIK_NO_INTRO=1 HOME="$dir" TAVIK_USER_DIR="$dir/user" TAVIK_CONFIG_DIR="$dir/config" \
    "$program" >"$dir/stdout.txt" 2>"$dir/stderr.txt") &
  pid[$who]=$!
  pids+=("$!")
  window[$who]=""
  for _ in $(seq $((limit * 5))); do
    findWindow "$who" && break
    kill -0 "${pid[$who]}" 2>/dev/null || return 1
    sleep 0.2
  done
  [[ -n "${window[$who]}" ]] || fail "the $who program showed no window"
}
# The visible window of the program of `who`, found anew: while the program starts, the first
# window found can still be replaced (it then answers BadWindow to the next xdotool call).
findWindow() { # who
  window[$1]="$(DISPLAY="${display[$1]}" timeout 20 xdotool search --onlyvisible --pid "${pid[$1]}" 2>/dev/null | head -n 1)"
  [[ -n "${window[$1]}" ]]
}

x() { # who xdotool-arguments...
  local who="$1"
  shift
  # Bounded: without a window manager a "--sync" wait can wait for ever on a busy server.
  DISPLAY="${display[$who]}" timeout 20 xdotool "$@"
}
focus() { # who; a window that has gone is looked for again, once
  if ! x "$1" windowraise "${window[$1]}" 2>/dev/null; then
    findWindow "$1" || fail "the $1 program's window is gone"
    x "$1" windowraise "${window[$1]}"
  fi
  x "$1" windowfocus --sync "${window[$1]}"
}
click() { # who x y (in the 640 x 480 window)
  focus "$1"
  x "$1" mousemove --window "${window[$1]}" "$2" "$3"
  x "$1" click 1
}
keys() { # who keysyms...
  focus "$1"
  x "$1" key --delay 40 "${@:2}"
}
typeText() { # who text
  focus "$1"
  x "$1" type --delay 40 "$2"
}

log() { cat "$work/$1/user/debug.out" 2>/dev/null; }
# Waits for the program of `who` to end (at most `limit` seconds) and fails unless it ended with 0.
waitExit() { # who
  local who="$1" end=$((SECONDS + limit))
  while kill -0 "${pid[$who]}" 2>/dev/null; do
    ((SECONDS < end)) || fail "the $who program did not end"
    sleep 0.2
  done
  wait "${pid[$who]}"
  local status=$?
  [[ $status -eq 0 ]] || fail "the $who program ended with status $status"
}
# Waits until the log of `who` holds `text` at least `count` times.
waitLog() { # who text [count]
  local who="$1" text="$2" count="${3:-1}"
  for _ in $(seq $((limit * 5))); do
    [[ "$(log "$who" | grep -cF -- "$text")" -ge "$count" ]] && return 0
    kill -0 "${pid[$who]}" 2>/dev/null || fail "the $who program ended while waiting for '$text'"
    sleep 0.2
  done
  fail "the $who program never logged '$text'"
}
# The description at the head of a network file: 80 bytes, ended by zeros.
description() { head -c 80 "$1" 2>/dev/null | tr -d '\0'; }

# The network file of `who` until its description becomes `wanted`; every version seen on the
# way must be whole: a known description and the full size.
watchFile() { # who wanted
  local file="$work/$1/user/network/Ardtest.net" seen="" size end=$((SECONDS + limit))
  # Bounded by the clock, not by a count of looks: each look costs more on a loaded machine.
  while ((SECONDS < end)); do
    if [[ -f "$file" ]]; then
      cp "$file" "$work/snapshot" 2>/dev/null || continue
      seen="$(description "$work/snapshot")"
      size=$(stat -c %s "$work/snapshot")
      [[ "$seen" == Ardtest_* ]] || fail "$1's network file seen with the description '$seen'"
      [[ -z "${fileSize:-}" ]] && fileSize=$size
      [[ "$size" -ge "$fileSize" ]] || fail "$1's network file seen with $size bytes, not $fileSize"
      [[ "$seen" == "$2" ]] && return 0
    fi
    sleep 0.05
  done
  fail "$1's network file never became '$2' (last '$seen')"
}

# Both programs up (each starts a new debug log), the host listening on a free port, the guest
# joined by address and port, the host's Start taking both to their start screens. With
# "idle", connections that never say a word are open to the host while the guest joins.
connect() { # guest's address, [idle]
  local address="$1" idle="${2:-}" idleFds=() fd
  printf 'NET\r\nTest\r\nHanna\r\n\r\n0\r\n' >"$work/host/config/NET.INI"
  printf 'NET\r\nTest\r\nGuido\r\n%s\r\n0\r\n' "$address" >"$work/guest/config/NET.INI"
  start host
  start guest
  waitLog host "VornMain: nearly finished"
  findWindow host || fail "the host program showed no window"
  click host 320 190 # Host
  waitLog host "netStart: hosting on port"
  local port
  port=$(log host | grep -o 'hosting on port [0-9]*' | grep -o '[0-9]*$')
  [[ "$port" -gt 0 ]] || fail "no port was shown"
  if [[ -n "$idle" ]]; then
    # More than the host keeps waiting; each is greeted and then says nothing at all.
    for _ in 1 2 3 4 5 6; do
      exec {fd}<>"/dev/tcp/127.0.0.1/$port" || fail "no idle connection to the host"
      idleFds+=("$fd")
    done
  fi
  waitLog guest "VornMain: nearly finished"
  findWindow guest || fail "the guest program showed no window"
  click guest 219 125 # the port entry
  keys guest End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  typeText guest "$port"
  click guest 514 190 # Join
  waitLog guest "netStart: joined"
  waitLog host "Guido has joined"
  for fd in "${idleFds[@]}"; do exec {fd}>&-; done
  click host 514 452 # Start
  waitLog host "version of player 1"
  waitLog guest "openStartScreen"
  waitLog guest "version of player 0"
}

# ---- A new game --------------------------------------------------------------------------
mkdir -p "$work/host/config" "$work/guest/config"
# The first join over IPv6 where the machine has it.
if python3 -c "import socket; s=socket.socket(socket.AF_INET6); s.bind(('::1',0))" 2>/dev/null; then
  connect "::1" idle
else
  echo "two_programs: no IPv6 on this machine: the join over ::1 is left out, 127.0.0.1 instead" >&2
  connect "127.0.0.1" idle
fi
click host 228 53  # the first scenario
click host 439 452 # Start
waitLog host "the game's name is asked for"
typeText host "Ardtest"
keys host Return
waitLog host "doMapScreen: start kind 0"
waitLog guest "doMapScreen: start kind 0"
grep -q "new game named 'Ardtest'" "$work/guest/user/debug.out" || fail "the guest did not take the game's name"
watchFile host Ardtest_axis_turn01
watchFile guest Ardtest_axis_turn01

# The guest freezes during its turn (SIGSTOP stops every thread it has): the host tells its
# player; the guest runs again before the limit and the game goes on.
kill -STOP "${pid[guest]}"
waitLog host "message box: Network / The other player has not / answered for"
[[ -n "${TAVIK_NETGAME_SILENCE_SHOT:-}" ]] && DISPLAY="${display[host]}" import -window root "$TAVIK_NETGAME_SILENCE_SHOT"
kill -CONT "${pid[guest]}"
waitLog host "the other player answers again"
click host 390 292 # OK
grep -q "The connection to the" "$work/host/user/debug.out" && fail "the host gave up a guest that came back"

# The Axis (the guest) plays its force turn: it passes.
keys guest space
click guest 172 11 # End Turn
watchFile guest Ardtest_allied_turn01
watchFile host Ardtest_allied_turn01

# Chat both ways, eleven lines: both logs keep the last nine.
keys host space
click host 516 11 # the message log
click guest 516 11
for i in $(seq 0 10); do
  if ((i % 2 == 0)); then from=host to=guest; else from=guest to=host; fi
  typeText "$from" "line $i"
  keys "$from" Return
  waitLog "$to" "last from force" $((i + 1))
  waitLog "$from" "last from force" $((i + 1))
done
for who in host guest; do
  last="$(log "$who" | grep 'message log:' | tail -n 1)"
  [[ "$last" == *"9 lines, first <[ Turn  1 ] line 2>"*"<[ Turn  1 ] line 10>" ]] || fail "$who's log: $last"
done
log guest | grep 'last from force' | grep -q 'force 1 <\[ Turn  1 \] line 0>' || fail "the host's line lost its sender"
log host | grep 'last from force' | grep -q 'force 3 <\[ Turn  1 \] line 1>' || fail "the guest's line lost its sender"
[[ -n "${TAVIK_NETGAME_SHOT:-}" ]] && DISPLAY="${display[host]}" import -window root "$TAVIK_NETGAME_SHOT"

# The U.S. (the host) passes too: the file follows on both machines.
click host 472 393 # Close
click host 172 11  # End Turn
watchFile host Ardtest_axis_turn02
watchFile guest Ardtest_axis_turn02
for who in host guest; do
  [[ "$(ls -A "$work/$who/user/network")" == "Ardtest.net" ]] || fail "$who: more than the network file: $(ls -A "$work/$who/user/network")"
done

# The guest dies without a word: the host says so and goes back to its start screen.
opens=$(log host | grep -c openStartScreen)
kill -9 "${pid[guest]}"
wait "${pid[guest]}" 2>/dev/null
waitLog host "message box: Network Game Over /  / The connection to the / other player was lost."
waitLog host "openStartScreen" $((opens + 1))
click host 390 292 # OK
keys host ctrl+q
waitExit host

# ---- The restart of the saved network game -------------------------------------------------
connect "127.0.0.1"
click host 439 407 # Load Network
waitLog host "file screen to load, start kind 4"
click host 186 166 # its one row
# The guest without the file: the host is told and stays on its screen; nothing is loaded.
mv "$work/guest/user/network/Ardtest.net" "$work/kept.net"
click host 184 384 # Load
waitLog host "message box: File Error / Player 2 does not"
click host 390 292 # OK
mv "$work/kept.net" "$work/guest/user/network/Ardtest.net"
click host 184 384 # Load again
waitLog host "restart: the network game 'Ardtest'"
waitLog guest "restart: the network game 'Ardtest'"
waitLog host "doMapScreen: start kind 4"
waitLog guest "doMapScreen: start kind 4"
# The network file brought the message log back on both machines.
waitLog host "the network file carries a message log of 9 lines"
waitLog guest "the network file carries a message log of 9 lines"
for who in host guest; do
  [[ "$(log "$who" | grep -c 'restart: the network game')" -eq 1 ]] || fail "$who restarted more than once"
done
# Both stand at the same force turn: the guest's Axis passes and both files follow.
keys guest space
click guest 172 11 # End Turn
watchFile guest Ardtest_allied_turn02
watchFile host Ardtest_allied_turn02

# An orderly quit of the guest is told on the host, whose OK leads to its start screen.
opens=$(log host | grep -c openStartScreen)
keys guest alt+F4
waitExit guest
waitLog host "message box: Network Game Over /  / The other player has / quit the game!"
click host 390 292 # OK
waitLog host "openStartScreen" $((opens + 1))
keys host ctrl+q
waitExit host
echo "two_programs: passed"
[[ -n "$own_work" ]] && rm -rf "$own_work"
exit 0
