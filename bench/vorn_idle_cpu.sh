#!/usr/bin/env bash
# Measures what the idle program costs: the windowed program on a virtual display is brought
# to a screen and left alone; the CPU time of its process (user + system, all threads, from
# /proc/<pid>/stat) over 20 s of wall time is given as a share of one core. Screens: the start
# screen, the map screen without and with a selected stack, and the options pop-up over the
# map. Run it on a release build (tools/play.sh builds one); other programs on the machine do
# not count, since only this process's own CPU time is read. A review tool, not a test.
#
#   bench/vorn_idle_cpu.sh [program] [folder for the screenshots]
#
# IDLE_SECONDS (20) sets the length of each measurement, IDLE_DISPLAY (1024x768) the virtual
# display: 1920x1080 makes room for the window twice the screen size. A screen above
# IDLE_LIMIT (2) percent of a core is named at the end, and the script then exits with 1.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$top/build-rel/shell/tavik}"
shots="${2:-$top/build-rel/idle-cpu}"
seconds="${IDLE_SECONDS:-20}"

if [[ -z "${TAVIK_IDLE_INSIDE:-}" ]]; then
  export TAVIK_IDLE_INSIDE=1
  exec xvfb-run -a -s "-screen 0 ${IDLE_DISPLAY:-1024x768}x24" "$0" "$program" "$shots"
fi

mkdir -p "$shots"
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export TAVIK_USER_DIR="$work/user" TAVIK_CONFIG_DIR="$work/config" TAVIK_WINDOWED=1 TAVIK_NO_INTRO=1
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
mkdir -p "$TAVIK_USER_DIR" "$TAVIK_CONFIG_DIR"
"$program" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!

window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)"
  [[ -n "$window" ]] && break
  sleep 0.2
done
[[ -n "$window" ]] || { echo "idle-cpu: no window" >&2; cat "$work/stderr.txt" >&2; exit 1; }

ticks="$(getconf CLK_TCK)"
cpu_ticks() { # utime + stime of the whole process (fields 14 and 15 after the command name)
  sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'
}
measure() { # name
  sleep 3
  import -window "$window" "$shots/$1.png"
  local a b t0 t1
  a="$(cpu_ticks)"; t0="$(date +%s.%N)"
  sleep "$seconds"
  b="$(cpu_ticks)"; t1="$(date +%s.%N)"
  awk -v n="$1" -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v hz="$ticks" \
    'BEGIN { printf "%-22s %5.2f %% of a core (%d ticks in %.1f s)\n", n, 100 * (b - a) / hz / (t1 - t0), b - a, t1 - t0 }' |
    tee -a "$work/results.txt"
}
# Points are given on the 640 x 480 screen; the window may show it larger.
width="$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')"
scale=$(( width >= 1280 ? width / 640 : 1 ))
click() { xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)); sleep 0.2; xdotool click --window "$window" 1; sleep "${3:-1}"; }
key() { xdotool key --window "$window" "$1"; sleep "${2:-1}"; }
park() { xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)); }
echo "window ${width} pixels wide, the screen shown ${scale} times"

sleep 3
click 320 240 8          # the loading screen ends with a click
park 600 300
measure start-screen
click $((174 + 20)) $((48 + 5)) 1   # the first scenario
click $((384 + 55)) $((440 + 11)) 6 # Start
key space 3                          # the turn screen gives way to the phase
park 200 200
measure map-screen
key o 2                              # the options pop-up
measure options-popup
key Escape 2
click 612 420 2                      # the next unit: a selected stack, its marker running
park 200 300
measure map-selected
over="$(awk -v limit="${IDLE_LIMIT:-2}" '$2 > limit { print $1 }' "$work/results.txt")"
if [[ -n "$over" ]]; then
  echo "idle-cpu: above ${IDLE_LIMIT:-2} % of a core: $(echo $over)" >&2
  exit 1
fi
