#!/usr/bin/env bash
# Plays a hot-seat turn of both sides in the windowed program on a virtual display and leaves
# screenshots for a person to look at: the Axis selects the next unit, moves it, takes the move
# back, moves again, groups the stack, finds the next unit, tries a bridge order and ends its
# turn; the U.S. does the same. The clicks are timed with generous pauses; this is a tool for
# review, not a test (nothing here checks what the screens show).
#
#   tools/play-script.sh [program] [folder for the screenshots]
#
# Defaults: build-test/shell/tavik and build-test/play-script/. Needs xvfb-run, xdotool and import
# (ImageMagick).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$top/build-test/shell/tavik}"
shots="${2:-$top/build-test/play-script}"

if [[ -z "${TAVIK_PLAY_SCRIPT_INSIDE:-}" ]]; then
  export TAVIK_PLAY_SCRIPT_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program" "$shots"
fi

mkdir -p "$shots"
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
export TAVIK_USER_DIR="$work/user" TAVIK_CONFIG_DIR="$work/config" TAVIK_WINDOWED=1
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
mkdir -p "$TAVIK_USER_DIR" "$TAVIK_CONFIG_DIR"
"$program" >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!

window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)"
  [[ -n "$window" ]] && break
  sleep 0.2
done
if [[ -z "$window" ]]; then
  echo "play-script: the program showed no window" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi

n=0
shot() { # name
  sleep 0.8
  import -window "$window" "$shots/$(printf '%02d' "$n")-$1.png"
  n=$((n + 1))
}
click() { # x y [pause]
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool click --window "$window" 1
  sleep "${3:-0.8}"
}
key() { # keysym [pause]
  xdotool key --window "$window" "$1"
  sleep "${2:-0.8}"
}

# Map-screen places: order buttons 52 x 21 at x 480/533/586, y 410/434/458; End Turn at 140,2.
next_unit=(612 420)
undo=(612 444)
end_turn=(172 11)
blow_bridge=(325 424)
# The selection centred ("0"): its hex is column 7, row 5 of the view; the hex two columns to
# the right has the same parity, so its centre is at x 292 and y 198 or 214: y 206 hits it
# either way.
east_two=(292 206)
east_four=(352 206)

side_turn() { # name
  local side="$1"
  key space 2                       # the turn screen gives way to the phase
  shot "$side-phase"
  click "${next_unit[@]}"          # the nearest unit that can act
  key 0                             # centred on it
  shot "$side-selected"
  click "${east_two[@]}" 1.5        # one click moves
  shot "$side-moved"
  click "${undo[@]}" 1.5
  shot "$side-undone"
  click "${east_four[@]}" 1.5
  key space                         # the moving units form one group
  shot "$side-moved-again-grouped"
  click "${next_unit[@]}"
  key 0
  shot "$side-next-unit"
  click "${blow_bridge[@]}"         # the blow-bridge mode, then a press beside the stack
  click "${east_two[@]}" 2
  shot "$side-bridge-order"
  key Return 1                      # the engineers' message box, if one came up
  click "${end_turn[@]}" 3
  shot "$side-ended"
}

sleep 3
click 320 240 25                    # the loading screen ends with a click or after its time
shot start-screen
click $((174 + 20)) $((48 + 5)) 1   # the first scenario
click $((384 + 55)) $((440 + 11)) 6 # Start
shot turn-screen
side_turn axis
side_turn us
echo "play-script: $n screenshots in $shots"
