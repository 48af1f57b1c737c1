# shellcheck shell=bash
# Shared by the end-to-end scripts: a private X display with no window
# manager, the real game in a scratch directory, and the player's hands
# (xdotool) and eyes (ImageMagick). Source it, then call e2e_init.
#
# Every wait polls a condition until E2E_TIMEOUT seconds have passed; the
# timeout only guards against a hang and is never a measure of speed.
# E2E_KEEP=1 keeps the scratch directory, screenshots and all, after a pass.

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
  cp "$DATA_DIR"/{frame,piece200}{,@2x,@3x}.png "$SCRATCH/"
  # A socket's path holds at most 107 bytes, and TMPDIR may be long: the
  # runtime folders, where every socket of the run lands, are in a short
  # folder of the script's own under /tmp. Others may pass through it (sway's
  # user); each runtime folder in it is its user's alone.
  SOCKETS=$(mktemp -d /tmp/vk.XXXXXX)
  chmod 755 "$SOCKETS"
  # The session's files of its own: the accessibility bus that GTK starts with
  # the first box, and what else a library keeps per user, so that two runs
  # side by side never share a socket.
  export XDG_RUNTIME_DIR=$SOCKETS/session XDG_CACHE_HOME=$SCRATCH/session-cache
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
  GAME_PID=
  GAME_WIN=
  GAME_ENV=()
  XVFB_PID=
  WESTON_PID=
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

# Functions that e2e_cleanup runs after a failure, before it ends what the
# script started (a script adds its own reports).
E2E_FAILURE_HOOKS=()
# Functions that e2e_cleanup runs, pass or fail, once the game has ended: each
# ends something else that the script started (a compositor).
E2E_END_HOOKS=()

# Ends everything the script started, pass or fail, and then the script
# with the status it had. Nothing in here may stop it half-way.
e2e_cleanup() {
  local status=$?
  set +e
  trap - INT TERM HUP
  local hook
  if [[ $status -ne 0 ]]; then
    for hook in "${E2E_FAILURE_HOOKS[@]}"; do "$hook"; done
  fi
  if [[ -n $GAME_PID ]] && kill -0 "$GAME_PID" 2>/dev/null; then
    # The game takes a TERM for a quit, and a game that hangs takes nothing.
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
  fi
  for hook in "${E2E_END_HOOKS[@]}"; do "$hook"; done
  if [[ -n $WESTON_PID ]]; then
    # Weston and the helpers it launched have a process group of their own.
    kill -TERM -- "-$WESTON_PID" 2>/dev/null
    wait "$WESTON_PID" 2>/dev/null
  fi
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  # Anything else still running in the background: a key presser, a reader.
  local job
  for job in $(jobs -p); do end_tree "$job"; done
  wait 2>/dev/null
  rm -rf "$SOCKETS"
  if [[ $status -eq 0 ]]; then
    if [[ -n ${E2E_KEEP:-} ]]; then note "kept: $SCRATCH"; else rm -rf "$SCRATCH"; fi
  else
    echo "The scratch directory is kept for a look: $(scratch_seen_from_checkout)" >&2
    for f in stdout.txt stderr.txt; do
      [[ -f $SCRATCH/$f ]] && { echo "--- game $f:" >&2; head -c 4000 "$SCRATCH/$f" >&2; }
    done
  fi
  exit "$status"
}

# scratch_seen_from_checkout: the scratch directory's path as the one who
# started the test reads it: inside the Debian 13 stage's root, the same
# folder as seen from outside it.
scratch_seen_from_checkout() {
  if [[ -n ${VELKARI_ROOT_SEEN_AS:-} ]]; then echo "$VELKARI_ROOT_SEEN_AS$SCRATCH"; else echo "$SCRATCH"; fi
}

# children_of PID: the processes whose parent is PID, one a line (read from
# /proc, past the command name, which may hold spaces and parentheses).
children_of() {
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    read -ra fields <<<"${line##*) }"
    [[ ${fields[1]} != "$1" ]] || { line=${stat#/proc/}; echo "${line%/stat}"; }
  done
}

# end_tree PID: kills PID and every process under it, children first so
# that none is left without a parent to be found by.
end_tree() {
  local child
  for child in $(children_of "$1"); do end_tree "$child"; done
  kill -KILL "$1" 2>/dev/null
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

# within SECONDS COMMAND [ARG...]: polls COMMAND for about SECONDS at most;
# false if it never succeeds. For a condition that may rightly never hold.
within() {
  local until=$((SECONDS + $1 + 1))
  shift
  until "$@"; do
    ((SECONDS < until)) || return 1
    sleep 0.05
  done
}

# xdo: xdotool within the timeout, which only guards against a hang; a call
# that sends a long run of input is given its own (E2E_TIMEOUT=... xdo).
xdo() {
  local status=0
  timeout "$E2E_TIMEOUT" xdotool "$@" || status=$?
  ((status != 124)) || fail "xdotool $1 did not finish within ${E2E_TIMEOUT}s"
  return "$status"
}

# --- The display -----------------------------------------------------------

# start_display [XVFB_OPTION...]: starts Xvfb on a display number of its own
# choosing (-displayfd), so tests running side by side never meet, and points
# DISPLAY at it. One 24-bit screen unless options are given (-screen ...).
# shellcheck disable=SC2120  # the options are optional
start_display() {
  local number_file=$SCRATCH/display.number screens=("$@")
  ((${#screens[@]})) || screens=(-screen 0 640x600x24)
  rm -f "$number_file"
  Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp 3>"$number_file" \
    >"$SCRATCH/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_for "Xvfb to take a display" test -s "$number_file"
  DISPLAY=":$(head -n 1 "$number_file")"
  export DISPLAY
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# --- The game --------------------------------------------------------------

# start_game [VAR=value...]: runs the game in the scratch directory with the
# disk audio driver, so every sound it plays lands in audio.raw. GAME_ENV
# holds env's words that choose the display (set by start_weston). Standard
# output is opened for appending, so that a script may empty it under the game.
# shellcheck disable=SC2120  # the variables are optional
start_game() {
  : >"$SCRATCH/stdout.txt"
  (cd "$SCRATCH" && exec env "${GAME_ENV[@]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SCRATCH/audio.raw" \
    "$@" "$GAME_BIN" >>"$SCRATCH/stdout.txt" 2>"$SCRATCH/stderr.txt") &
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

# wait_game_exit [SECONDS]: waits for the game to end, at most SECONDS when
# given (a hang is the fault under test), and sets GAME_STATUS.
# shellcheck disable=SC2034,SC2120  # GAME_STATUS is for the caller; SECONDS is optional
wait_game_exit() {
  if [[ -n ${1:-} ]]; then
    local until=$((${EPOCHREALTIME/./} + ${1%.*} * 1000000))
    until game_exited; do
      ((${EPOCHREALTIME/./} < until)) || fail "the game was still running ${1}s later"
      sleep 0.02
    done
  else
    wait_for "the game to end" game_exited
  fi
  GAME_STATUS=0
  wait "$GAME_PID" || GAME_STATUS=$?
  GAME_PID=
}

find_game_window() {
  if [[ -n $WESTON_PID ]]; then
    wl_find_game_window
    return
  fi
  GAME_WIN=$(xdo search --sync --onlyvisible --name '^Velkari$' | head -n 1) ||
    fail "no visible window named Velkari"
  [[ -n $GAME_WIN ]] || fail "no visible window named Velkari"
}

# close_game_window: what a window manager sends when the player closes it.
close_game_window() {
  if [[ -n $WESTON_PID ]]; then
    wl_click_root $((WL_GAME_X + WL_CLOSE_BUTTON[0])) $((WL_GAME_Y + WL_CLOSE_BUTTON[1])) 1
    return
  fi
  "$CLOSE_HELPER" "$GAME_WIN"
}

# visible_window TITLE: the id of a visible window with exactly that title.
visible_window() {
  if [[ -n $WESTON_PID ]]; then
    ! wl_box_shown "$1" || echo "$WESTON_WIN"
    return 0
  fi
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

has_visible_window() { [[ -n $(visible_window "$1") ]]; }
has_no_visible_window() {
  if [[ -n $WESTON_PID ]]; then
    if wl_window_open "$1"; then return 1; fi
  else
    [[ -z $(visible_window "$1") ]]
  fi
}

# wait_window TITLE: waits for a visible window of that title, sets FOUND_WIN.
# shellcheck disable=SC2034  # FOUND_WIN is for the calling script
wait_window() {
  wait_for "a window named $1" has_visible_window "$1"
  FOUND_WIN=$(visible_window "$1")
}

# key_to WINDOW KEY...: gives WINDOW the keyboard focus and presses the keys.
# There is no window manager to move the focus, so the test does it itself.
# On Wayland every key goes through Weston's window, and Weston hands it on
# to the window it has given the keyboard.
key_to() {
  local win=$1
  shift
  [[ -z $WESTON_PID ]] || win=$WESTON_WIN
  xdo windowfocus --sync "$win"
  xdo key --delay 20 "$@"
}

game_key() { key_to "$GAME_WIN" "$@"; }

# click X Y [BUTTON]: a press and release at window position (X, Y).
click() {
  if [[ -n $WESTON_PID ]]; then
    wl_click_root $((WL_GAME_X + $1)) $((WL_GAME_Y + $2)) "${3:-1}"
    return
  fi
  xdo mousemove --window "$GAME_WIN" "$1" "$2" click "${3:-1}"
}

# centre WINDOW: "x y", the centre of WINDOW on the screen.
centre() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%d %d\n", x + w / 2, y + h / 2 }'
}

# box_over_game TITLE: the visible box TITLE is transient for the game window
# and its centre is within a few pixels of the game window's.
box_over_game() {
  wait_window "$1"
  local owner game_x game_y box_x box_y
  owner=$(xprop -id "$FOUND_WIN" WM_TRANSIENT_FOR)
  [[ ${owner,,} == *"window id # $(printf '0x%x' "$GAME_WIN")" ]] ||
    fail "the box $1 is not transient for the game window $(printf '0x%x' "$GAME_WIN"): $owner"
  read -r game_x game_y < <(centre "$GAME_WIN")
  read -r box_x box_y < <(centre "$FOUND_WIN")
  ((box_x - game_x <= 4 && game_x - box_x <= 4 && box_y - game_y <= 4 && game_y - box_y <= 4)) ||
    fail "the box $1 is centred at ($box_x, $box_y), the game window at ($game_x, $game_y)"
  note "$1: transient for the game window, centred at ($box_x, $box_y)"
}

# box_over_game_closes_on TITLE KEY...: the box TITLE stands over the game
# window and goes away on these keys.
box_over_game_closes_on() {
  local title=$1
  shift
  box_over_game "$title"
  key_to "$FOUND_WIN" "$@"
  wait_for "the box $title to close" has_no_visible_window "$title"
}

# box_closes_on TITLE KEY...: the visible box TITLE goes away on these keys.
box_closes_on() {
  local title=$1
  shift
  wait_window "$title"
  key_to "$FOUND_WIN" "$@"
  wait_for "the box $title to close" has_no_visible_window "$title"
}

# refused_answer_then_cancel ANSWER: C, then ANSWER in the input box and
# Return: the warning takes its place; closing it brings a new input box,
# which Escape cancels.
refused_answer_then_cancel() {
  game_key c
  wait_window 入力
  key_to "$FOUND_WIN" ctrl+a
  xdo type --delay 30 "$1"
  key_to "$FOUND_WIN" Return
  wait_for "the input box to give way to the warning" has_no_visible_window 入力
  box_closes_on エラー Return
  box_closes_on 入力 Escape
}

# A left press on the footer outside every command area writes only its
# trace: once that line is out, everything pressed before it has been
# handled. The wait is for the marker's own line, since lines that the keys
# before it wrote (a shuffle's) may arrive first.
MARKER=(180 447)
# SDL on X11 drops the first press that it takes within 10 ms of taking the
# window's focus, as the click that gave the focus; a slow game (under
# memcheck) may take a key's focus change and the marker in one go. A right
# press, which the game ignores, goes first to take that place.
click_marker() {
  click "${MARKER[@]}" 3
  click "${MARKER[@]}"
}
handled_so_far() {
  local marker before
  marker=$(click_trace "${MARKER[@]}")
  before=$(stdout_count_of "$marker")
  click_marker
  wait_for "the marker's click trace" stdout_has_count_of "$marker" $((before + 1))
}

# --- Wayland ---------------------------------------------------------------
# Weston's X11 back end nested in the test display: its output is an X window
# at the root's top left, what it shows is read from the root, and the keys
# and the pointer reach it through xdotool. Weston's log of the protocol says
# which windows the game and its boxes have open, and their titles.

WESTON_SOCKET=velkari-e2e
WESTON_WIDTH=600
WESTON_HEIGHT=600
# Weston's desktop colour, red, green and blue.
WESTON_DESKTOP=(32 64 96)
# Where the game window's drawing area is moved: its title bar (24 pixels,
# the close button 16 from the right) stays on the output above it.
WL_GAME_X=100
WL_GAME_Y=40
WL_CLOSE_BUTTON=(384 -12)
# Weston's X11 back end follows the pointer by its moves from where it entered
# the window, so every move into the output starts on the bare root beside it.
WL_OUTSIDE=(630 10)
# On the output, off the game window: the pointer rests here between clicks,
# so its picture stays off the screenshots of the game.
WL_REST=(590 590)

# start_weston [WESTON_OPTION...]: Weston on the test display with a runtime
# directory of its own; a game started after it has no X display, only
# Weston's socket.
# shellcheck disable=SC2120  # the options are optional
start_weston() {
  local runtime=$SOCKETS/weston
  # A script may start one Weston after another.
  rm -rf "$runtime"
  mkdir -m 700 "$runtime"
  # No panel, no screen lock, no animation, no on-screen keyboard: nothing
  # that moves or shows on its own.
  printf '%s\n' '[core]' 'idle-time=0' '' '[shell]' 'panel-position=none' \
    "$(printf 'background-color=0xff%02x%02x%02x' "${WESTON_DESKTOP[@]}")" 'locking=false' 'animation=none' \
    'close-animation=none' 'startup-animation=none' 'focus-animation=none' '' \
    '[input-method]' 'path=' >"$SCRATCH/weston.ini"
  WESTON_LOG=$SCRATCH/weston.log
  # A process group of its own, for Weston and the helpers it starts.
  XDG_RUNTIME_DIR=$runtime setsid weston --backend=x11-backend.so --socket="$WESTON_SOCKET" \
    --width="$WESTON_WIDTH" --height="$WESTON_HEIGHT" --use-pixman --config="$SCRATCH/weston.ini" \
    --log="$WESTON_LOG" --logger-scopes=log,proto "$@" >"$SCRATCH/weston.out" 2>&1 &
  WESTON_PID=$!
  wait_for "Weston's socket" test -S "$runtime/$WESTON_SOCKET"
  wait_for "Weston's window" weston_window_found
  wait_for "Weston's desktop on its output" weston_desktop_shown
  # What a game needs to reach Weston; GAME_ENV also takes the X display away.
  WESTON_ENV=(XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$WESTON_SOCKET")
  # On Wayland the window's pixels go through OpenGL, on this machine Mesa's
  # llvmpipe, whose compiler registers its code's unwind tables under
  # libgcc's lock and allocates there; AddressSanitizer's slow unwinding of
  # that allocation waits on the same lock for ever. Its fast one does not,
  # but its short stacks cannot tell the libraries' leaks from the game's:
  # the X11 runs look for leaks.
  [[ -z ${ASAN_OPTIONS:-} ]] ||
    WESTON_ENV+=(ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1:detect_leaks=0")
  GAME_ENV=(-u DISPLAY "${WESTON_ENV[@]}")
  E2E_FAILURE_HOOKS+=(wl_last_look)
}

# After a failure: what the display showed last, for a look.
wl_last_look() {
  [[ -n $DISPLAY ]] && import -window root "$SCRATCH/at_failure.root.png" 2>/dev/null
}

weston_window_found() {
  WESTON_WIN=$(xdotool search --class weston 2>/dev/null | head -n 1)
  [[ -n $WESTON_WIN ]]
}

# The middle of the output, away from the pointer's first place.
weston_desktop_shown() {
  wl_root_shot desktop &&
    [[ $(convert "$ROOT_SHOT" -format '%[pixel:p{300,300}]' info:) == "$(desktop_colour)" ]]
}

# wl_root_shot NAME: saves the whole test display as NAME.root.png and sets
# ROOT_SHOT to it.
wl_root_shot() {
  ROOT_SHOT=$SCRATCH/$1.root.png
  import -window root "$ROOT_SHOT"
}

# wl_output_drawn_over PIXELS: clients have drawn at least PIXELS of the output.
wl_output_drawn_over() {
  wl_root_shot drawn || return 1
  (($(convert "$ROOT_SHOT" -crop "${WESTON_WIDTH}x$WESTON_HEIGHT+0+0" +repage -fill white \
    +opaque "$(desktop_colour)" -fill black -opaque "$(desktop_colour)" \
    -format '%[fx:round(mean*w*h)]' info:) >= $1))
}

# wl_open_windows: the titles of the windows that clients have made and not
# yet destroyed, one a line. Newer Westons write the client's PID beside it.
wl_open_windows() {
  grep -a -E 'rq xdg_toplevel@[0-9]+\.(set_title|destroy)\(' "$WESTON_LOG" |
    sed -E -n -e 's/.*client (0x[0-9a-f]*)( \(PID [0-9]+\))? rq xdg_toplevel@([0-9]*)\.set_title\("(.*)"\)$/T \1@\3 \4/p' \
      -e 's/.*client (0x[0-9a-f]*)( \(PID [0-9]+\))? rq xdg_toplevel@([0-9]*)\.destroy\(\)$/D \1@\3/p' |
    awk '$1 == "D" { delete title[$2]; next }
         { k = $2; sub(/^T [^ ]+ /, ""); title[k] = $0 }
         END { for (k in title) print title[k] }'
}

wl_window_open() { wl_open_windows | grep -Fxq -- "$1"; }
wl_game_window_open() {
  expect_game_running "before its window opened"
  wl_window_open Velkari
}

# wl_box_shown TITLE: the box is open, and its face (GTK's light window
# background, a colour the game never draws) covers a good part of the
# screen: it shows in front of the game.
wl_box_shown() {
  wl_window_open "$1" || return 1
  wl_root_shot box || return 1
  (($(convert "$ROOT_SHOT" -fill black +opaque 'srgb(246,245,244)' -fill white \
    -opaque 'srgb(246,245,244)' -format '%[fx:round(mean*w*h)]' info:) >= 10000))
}

# wl_click_root X Y BUTTON: a press and release at (X, Y) on Weston's output,
# then the pointer back at rest.
wl_click_root() {
  xdo mousemove "${WL_OUTSIDE[@]}" mousemove "$1" "$2" click "$3"
  wl_pointer_to_rest
}

# Weston draws the pointer in its next frame: a screenshot taken before that
# would still show it where it was.
wl_pointer_to_rest() {
  xdo mousemove "${WL_OUTSIDE[@]}" mousemove "${WL_REST[@]}"
  wait_for "the pointer at rest" wl_pointer_drawn_at_rest
}
wl_pointer_drawn_at_rest() {
  wl_root_shot pointer || return 1
  # A point inside the arrow, a little below and right of its tip.
  [[ $(convert "$ROOT_SHOT" -format "%[pixel:p{$((WL_REST[0] + 1)),$((WL_REST[1] + 5))}]" info:) != \
    "$(desktop_colour)" ]]
}
desktop_colour() { echo "srgb($(IFS=,; echo "${WESTON_DESKTOP[*]}"))"; }

# wl_click_trace_at X Y: clicks (X, Y) on the output and prints where the
# game's trace says that was in its window.
wl_click_trace_at() {
  local before
  before=$(stdout_lines)
  wl_click_root "$1" "$2" 1
  wait_for "a click trace" stdout_has_lines $((before + 1))
  sed -n "$((before + 1))s/^クリック位置: (\(-*[0-9]*\), \(-*[0-9]*\))$/\1 \2/p" "$SCRATCH/stdout.txt"
}

# wl_find_game_window: waits for the game's window, learns where Weston put
# it from a click's trace, and moves it (Super and a drag) to WL_GAME_X,
# WL_GAME_Y. Weston places a new window anywhere on its output, so the point
# (250, 150) always falls on the top two rows of the board, where no tile of
# a new game's solved board can slide.
wl_find_game_window() {
  wait_for "the game's window on Weston" wl_game_window_open
  wait_for "the game's window drawn on Weston's output" wl_output_drawn_over $((400 * 500))
  GAME_WIN=$WESTON_WIN
  local at x y
  at=$(wl_click_trace_at 250 150)
  read -r x y <<<"$at"
  [[ -n $y ]] || fail "not a click trace: $(tail -n 1 "$SCRATCH/stdout.txt")"
  x=$((250 - x))
  y=$((150 - y))
  if ((x != WL_GAME_X || y != WL_GAME_Y)); then
    xdo windowfocus --sync "$WESTON_WIN"
    xdo mousemove "${WL_OUTSIDE[@]}" mousemove 250 150 keydown super mousedown 1 \
      mousemove $((250 + (WL_GAME_X - x) / 2)) $((150 + (WL_GAME_Y - y) / 2)) \
      mousemove $((250 + WL_GAME_X - x)) $((150 + WL_GAME_Y - y)) mouseup 1 keyup super
    wl_pointer_to_rest
    at=$(wl_click_trace_at $((WL_GAME_X + 150)) $((WL_GAME_Y + 110)))
    [[ $at == "150 110" ]] || fail "the game window is not where it was dragged: a click there reads ($at)"
  fi
  # The traces of these clicks are no part of what the script checks.
  : >"$SCRATCH/stdout.txt"
}

# --- What the game is doing when its display goes ---------------------------
# Each leaves the game in one state: idle, in the middle of a slide (which
# lasts over half a second), or with a box open.

idle() { :; }
# Right starts tile 15 on its way into the gap at the bottom right: once that
# cell shows any of it, the slide is under way (it lasts over half a second).
mid_slide() {
  game_key Right
  wait_for "tile 15 on its way" slide_under_way
}
slide_under_way() { screenshot sliding && ! cell_is_black "$SHOT" 15; }
help_box() { game_key h && wait_window Help; }
input_box() { game_key c && wait_window 入力; }

# --- Standard output -------------------------------------------------------

stdout_lines() { wc -l <"$SCRATCH/stdout.txt"; }
stderr_lines() { wc -l <"$SCRATCH/stderr.txt"; }
stdout_has_lines() { (($(stdout_lines) >= $1)); }
# stdout_count_of LINE: how many lines of standard output are exactly LINE.
stdout_count_of() { grep -Fxc -- "$1" "$SCRATCH/stdout.txt" || true; }
stdout_has_count_of() { (($(stdout_count_of "$1") >= $2)); }

# stdout_from N: standard output from line N on.
stdout_from() { tail -n "+$1" "$SCRATCH/stdout.txt"; }
# stdout_from_has N LINE: standard output from line N on holds LINE.
stdout_from_has() { stdout_from "$1" | grep -Fxq -- "$2"; }

# click_trace X Y: the exact line a left press at (X, Y) writes.
click_trace() { printf 'クリック位置: (%s, %s)\n' "$1" "$2"; }

# --- The screen ------------------------------------------------------------

# screenshot NAME: saves the game window as NAME.png and sets SHOT to it.
screenshot() {
  SHOT=$SCRATCH/$1.png
  if [[ -n $WESTON_PID ]]; then
    wl_root_shot "$1" && convert "$ROOT_SHOT" -crop "400x500+$WL_GAME_X+$WL_GAME_Y" +repage "$SHOT"
    return
  fi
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
  local name=$1 values
  shift
  values=$(IFS=,; echo "${*:2}")
  wait_for "the board $values on screen" shot_board_matches "$name" "$@"
}
shot_board_matches() {
  local name=$1
  shift
  screenshot "$name" && board_matches "$SHOT" "$@"
}

# --- The board at a desktop's scale -------------------------------------

# steep_steps IMAGE W H: how many pairs of side-by-side pixels in the W x H
# top-left of IMAGE differ by more than 40 % of full brightness. A sharp
# edge makes one such step; an edge stretched smoothly is spread over two
# or more pixels, none of them steep.
steep_steps() {
  convert "$1" -crop "$2x$3+0+0" +repage -colorspace gray \( +clone -roll -1+0 \) \
    -compose difference -composite -crop "$(($2 - 1))x$3+0+0" +repage -threshold 40% \
    -format '%[fx:round(mean*w*h)]' info:
}

# blocks_all_one_colour IMAGE W H: every aligned 2 x 2 block of the W x H
# top-left of IMAGE is a single colour, as in a picture doubled.
blocks_all_one_colour() {
  [[ $(convert "$1" -crop "$2x$3+0+0" +repage \( +clone -sample 50% -sample 200% \) \
    -compose difference -composite -format '%[max]' info:) == 0 ]]
}

# shot_scaled_solved SCALE: a screenshot in which the solved board shows at
# SCALE, each cell SCALE x 100 device pixels: the gap at the bottom right
# black, every other cell lit.
shot_scaled_solved() {
  local cell=$((100 * $1)) cells
  screenshot "solved_at_$1" || return 1
  cells=$(convert "$SHOT" -crop "$((4 * cell))x$((4 * cell))+0+0" +repage -scale '4x4!' \
    -colorspace gray txt:- | sed -n 's/^\([0-9]\),\([0-9]\): (\([0-9.]*\).*/\1 \2 \3/p') || return 1
  [[ $(awk '{ if ($1 == 3 && $2 == 3 ? $3 >= 1 : $3 <= 25) bad++ } END { print NR == 16 && !bad }' \
    <<<"$cells") == 1 ]]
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

# check_shuffle NAME FIRST COUNT: standard output from line FIRST on holds
# COUNT shuffle steps and then the marker's trace, and the screen shows the
# board that these steps make (its tiles as in $reference).
check_shuffle() {
  local name=$1 first=$2 count=$3 marker
  marker=$(click_trace "${MARKER[@]}")
  click_marker
  wait_for "the marker's click trace" stdout_from_has "$first" "$marker"
  local lines
  mapfile -t lines < <(stdout_from "$first")
  if ((${#lines[@]} != count + 1)) || [[ ${lines[count]} != "$marker" ]]; then
    fail "$name: expected $count shuffle steps, standard output from line $first: ${lines[*]}"
  fi
  replay_walk "${lines[@]:0:count}" || fail "$name: the steps are not a walk of slides"
  wait_board "$name" "$reference" "${BOARD[@]}"
}

# --- The sound -------------------------------------------------------------

# The disk driver writes the mixed output, signed 16-bit stereo (the game
# takes no other format), at the device's rate (22,050 frames a second or
# more), with silence between plays. A slide's click is handed over as it is,
# 2,205 frames with only short zero runs inside, so it lasts 2,205 frames at
# any rate; slides start at least half a second apart, so 8,000 silent
# samples (4,000 frames, under 0.2 s) part two sounds and never split one.

# audio_burst_shapes: one line per separate sound in audio.raw: its length in
# frames from its first sounding sample to its last, and its loudest sample.
audio_burst_shapes() {
  od -An -v -td2 -w2 "$SCRATCH/audio.raw" | awk '
    function close_burst() { if (n) print int(last / 2) - int(first / 2) + 1, peak }
    { i = NR - 1 }
    $1 != 0 {
      if (!n || i - last > 8000) { close_burst(); n++; first = i; peak = 0 }
      last = i
      a = $1 < 0 ? -$1 : $1
      if (a > peak) peak = a
    }
    END { close_burst() }'
}

# audio_bursts: how many separate sounds audio.raw holds.
audio_bursts() { audio_burst_shapes | wc -l; }

# One click, played once: its first draw is noise alone and its last ones fade
# to a few steps, so its sounding samples span 2,200 to 2,205 frames; its
# loudest sample stays under 0.6 of full scale times the tone and noise
# amplitudes (0.9 + 0.05). A second play, a frame or more later, lengthens the
# sound; one at the same moment doubles its loudness.
CLICK_FRAMES=2205
CLICK_MIN_FRAMES=2200
CLICK_PEAK_LIMIT=18677

# expect_clicks COUNT: audio.raw holds COUNT sounds, each one click played once.
expect_clicks() {
  local shapes frames peak n=0
  shapes=$(audio_burst_shapes)
  while read -r frames peak; do
    [[ -n $frames ]] || continue
    n=$((n + 1))
    ((frames >= CLICK_MIN_FRAMES && frames <= CLICK_FRAMES)) ||
      fail "sound $n lasts $frames frames, not the click's $CLICK_FRAMES"
    ((peak <= CLICK_PEAK_LIMIT)) || fail "sound $n peaks at $peak, louder than one click"
  done <<<"$shapes"
  ((n == $1)) || fail "the audio output holds $n sounds, not $1"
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
