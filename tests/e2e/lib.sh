# shellcheck shell=bash
# Shared by the end-to-end scripts: a private X display with no window
# manager, the real game in a scratch directory, and the player's hands
# (xdotool) and eyes (ImageMagick). Source it, then call e2e_init.
#
# Every wait polls a condition until E2E_TIMEOUT seconds have passed; the
# timeout only guards against a hang and is never a measure of speed.

set -euo pipefail

E2E_TIMEOUT=${E2E_TIMEOUT:-20}

# A desktop session runs in UTF-8. In the C locale GTK cannot write the boxes'
# Japanese titles into WM_NAME, the only name this xdotool searches, and
# xdotool cannot type full-width text.
export LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# e2e_init GAME_BINARY DATA_DIR [CLOSE_HELPER]
e2e_init() {
  GAME_BIN=$(realpath "$1")
  DATA_DIR=$(realpath "$2")
  CLOSE_HELPER=${3:+$(realpath "$3")}
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/velkari-e2e.XXXXXX")
  cp "$DATA_DIR/frame.png" "$DATA_DIR/piece200.png" "$SCRATCH/"
  GAME_PID=
  GAME_WIN=
  XVFB_PID=
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

e2e_cleanup() {
  local status=$?
  if [[ -n $GAME_PID ]] && kill -0 "$GAME_PID" 2>/dev/null; then
    # The game takes a TERM for a quit, which waits while a box is open.
    kill -KILL "$GAME_PID" 2>/dev/null || true
    wait "$GAME_PID" 2>/dev/null || true
  fi
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if [[ $status -eq 0 ]]; then
    rm -rf "$SCRATCH"
  else
    echo "The scratch directory is kept for a look: $SCRATCH" >&2
    for f in stdout.txt stderr.txt; do
      [[ -f $SCRATCH/$f ]] && { echo "--- game $f:" >&2; head -c 4000 "$SCRATCH/$f" >&2; }
    done
  fi
  exit "$status"
}

# wait_for DESCRIPTION COMMAND [ARG...]: polls COMMAND until it succeeds.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.05
  done
}

xdo() { timeout "$E2E_TIMEOUT" xdotool "$@"; }

# --- The display -----------------------------------------------------------

# Starts Xvfb on a display number of its own choosing (-displayfd), so tests
# running side by side never meet, and points DISPLAY at it.
start_display() {
  local number_file=$SCRATCH/display.number
  Xvfb -displayfd 3 -screen 0 640x600x24 -nolisten tcp 3>"$number_file" \
    >"$SCRATCH/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_for "Xvfb to take a display" test -s "$number_file"
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# --- The game --------------------------------------------------------------

# start_game [VAR=value...]: runs the game in the scratch directory with the
# disk audio driver, so every sound it plays lands in audio.raw.
# shellcheck disable=SC2120  # the variables are optional
start_game() {
  (cd "$SCRATCH" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SCRATCH/audio.raw" "$@" \
    "$GAME_BIN" >"$SCRATCH/stdout.txt" 2>"$SCRATCH/stderr.txt") &
  GAME_PID=$!
}

game_exited() {
  local state=Z
  [[ -r /proc/$GAME_PID/stat ]] && read -r _ _ state _ <"/proc/$GAME_PID/stat"
  [[ $state == Z ]]
}

expect_game_running() {
  ! game_exited || fail "the game has ended; ${1:-}"
}

# wait_game_exit: waits for the game to end and sets GAME_STATUS.
# shellcheck disable=SC2034  # GAME_STATUS is for the calling script
wait_game_exit() {
  wait_for "the game to end" game_exited
  GAME_STATUS=0
  wait "$GAME_PID" || GAME_STATUS=$?
  GAME_PID=
}

find_game_window() {
  GAME_WIN=$(xdo search --sync --onlyvisible --name '^Velkari$' | head -n 1) ||
    fail "no visible window named Velkari"
  [[ -n $GAME_WIN ]] || fail "no visible window named Velkari"
}

# close_game_window: what a window manager sends when the player closes it.
close_game_window() {
  "$CLOSE_HELPER" "$GAME_WIN"
}

# visible_window TITLE: the id of a visible window with exactly that title.
visible_window() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

has_visible_window() { [[ -n $(visible_window "$1") ]]; }
has_no_visible_window() { [[ -z $(visible_window "$1") ]]; }

# wait_window TITLE: waits for a visible window of that title, sets FOUND_WIN.
# shellcheck disable=SC2034  # FOUND_WIN is for the calling script
wait_window() {
  wait_for "a window named $1" has_visible_window "$1"
  FOUND_WIN=$(visible_window "$1")
}

# key_to WINDOW KEY...: gives WINDOW the keyboard focus and presses the keys.
# There is no window manager to move the focus, so the test does it itself.
key_to() {
  local win=$1
  shift
  xdo windowfocus --sync "$win"
  xdo key --delay 20 "$@"
}

game_key() { key_to "$GAME_WIN" "$@"; }

# click X Y [BUTTON]: a press and release at window position (X, Y).
click() {
  xdo mousemove --window "$GAME_WIN" "$1" "$2" click "${3:-1}"
}

# box_closes_on TITLE KEY...: the visible box TITLE goes away on these keys.
box_closes_on() {
  local title=$1
  shift
  wait_window "$title"
  key_to "$FOUND_WIN" "$@"
  wait_for "the box $title to close" has_no_visible_window "$title"
}

# A left press on the footer outside every command area writes only its
# trace: once that line is out, everything pressed before it has been handled.
MARKER=(180 447)
handled_so_far() {
  local before
  before=$(stdout_lines)
  click "${MARKER[@]}"
  wait_for "the marker's click trace" stdout_has_lines $((before + 1))
}

# --- Standard output -------------------------------------------------------

stdout_lines() { wc -l <"$SCRATCH/stdout.txt"; }
stderr_lines() { wc -l <"$SCRATCH/stderr.txt"; }
stdout_has_lines() { (($(stdout_lines) >= $1)); }

# stdout_from N: standard output from line N on.
stdout_from() { tail -n "+$1" "$SCRATCH/stdout.txt"; }

# click_trace X Y: the exact line a left press at (X, Y) writes.
click_trace() { printf 'クリック位置: (%s, %s)\n' "$1" "$2"; }

# --- The screen ------------------------------------------------------------

# screenshot NAME: saves the game window as NAME.png and sets SHOT to it.
screenshot() {
  SHOT=$SCRATCH/$1.png
  import -window "$GAME_WIN" "$SHOT"
}

# region_is_black IMAGE X Y W H
region_is_black() {
  [[ $(convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[max]' info:) == 0 ]]
}

# region_is_lit IMAGE X Y W H: clearly more than a dark speck (mean above 10 %).
region_is_lit() {
  [[ $(convert "$1" -crop "$4x$5+$2+$3" +repage -format '%[fx:mean>0.1]' info:) == 1 ]]
}

cell_x() { echo $((($1 % 4) * 100)); }
cell_y() { echo $((($1 / 4) * 100)); }

cell_is_black() { region_is_black "$1" "$(cell_x "$2")" "$(cell_y "$2")" 100 100; }
cell_is_lit() { region_is_lit "$1" "$(cell_x "$2")" "$(cell_y "$2")" 100 100; }

# solved_board_seen IMAGE: the gap at the bottom right is black, and every
# other cell shows a tile.
solved_board_seen() {
  cell_is_black "$1" 15 || return 1
  local c
  for ((c = 0; c < 15; c++)); do cell_is_lit "$1" "$c" || return 1; done
}

# board_matches IMAGE REFERENCE V0 ... V15: the board area of IMAGE shows the
# cell values V0..V15, each tile exactly as it looked in REFERENCE, a
# screenshot of the solved board (tile t at cell t - 1).
board_matches() {
  local image=$1 reference=$2
  shift 2
  local args=(-size 400x400 xc:black) c=0 v
  for v in "$@"; do
    if ((v != 0)); then
      args+=("(" "$reference" -crop "100x100+$(cell_x $((v - 1)))+$(cell_y $((v - 1)))" +repage ")"
        -geometry "+$(cell_x $c)+$(cell_y $c)" -composite)
    fi
    c=$((c + 1))
  done
  local expected=$SCRATCH/expected.png
  convert "${args[@]}" "$expected" || return 1
  [[ $(convert "$image" -crop 400x400+0+0 +repage "$expected" -compose difference -composite \
    -format '%[max]' info:) == 0 ]]
}

# wait_board NAME REFERENCE V0 ... V15: screenshots NAME until the board
# shows those values (a slide may still be running).
wait_board() {
  local name=$1
  shift
  wait_for "the board $(echo "${@:2}" | tr ' ' ',') on screen" shot_board_matches "$name" "$@"
}
shot_board_matches() {
  local name=$1
  shift
  screenshot "$name" && board_matches "$SHOT" "$@"
}

# --- The board, replayed ---------------------------------------------------

SOLVED=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0)

# replay_walk STEP...: sets BOARD to the solved board after the shuffle
# steps, each moving the empty cell by STEP; fails on a step that is not a
# slide (off the board, wrapping a row) or that undoes the step before it,
# the last step of the shuffle before included (LAST_STEP).
LAST_STEP=0
replay_walk() {
  BOARD=("${SOLVED[@]}")
  local e=15 d to last=$LAST_STEP
  for d in "$@"; do
    case $d in -1 | 1 | -4 | 4) ;; *) echo "not a shuffle step: '$d'" >&2; return 1 ;; esac
    ((d != -last)) || { echo "step $d undoes the step before it" >&2; return 1; }
    to=$((e + d))
    if ((to < 0 || to > 15)) || { ((d == 1 || d == -1)) && ((to / 4 != e / 4)); }; then
      echo "step $d from cell $e leaves the board or wraps" >&2
      return 1
    fi
    BOARD[e]=${BOARD[to]}
    BOARD[to]=0
    e=$to
    last=$d
  done
  LAST_STEP=$last
}

# --- The sound -------------------------------------------------------------

# audio_bursts: how many separate sounds audio.raw holds. The disk driver
# writes silence between plays; a slide's click is 2,205 frames with only
# short zero runs inside, and slides start at least half a second apart, so
# 8,000 silent samples (4,000 stereo frames, under 0.2 s at 22,050 frames a
# second or more) part two sounds and never split one.
audio_bursts() {
  od -An -v -td2 -w2 "$SCRATCH/audio.raw" | awk '
    $1 != 0 { if (!sounding || quiet >= 8000) bursts++; sounding = 1; quiet = 0; next }
    { quiet++ }
    END { print bursts + 0 }'
}

# Starts the game on its own display and waits for the solved board; its
# screenshot is left in $reference.
shot_solved() { screenshot solved && solved_board_seen "$SHOT"; }
open_solved_game() {
  start_display
  start_game
  find_game_window
  wait_for "the solved board" shot_solved
  reference=$SHOT
}
