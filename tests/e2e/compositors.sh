# shellcheck shell=bash
# The desktops' own Wayland compositors nested in the test display through
# their X11 back ends, as a player meets them: GNOME's mutter, KDE's
# kwin_wayland and sway. Each one's output is an X window at the root's top
# left, as large as the root: what it shows is read from the root, and
# xdotool's keys and pointer reach it. Source after lib.sh; start_compositor
# NAME starts one and the script's end ends it, pass or fail.

DESKTOP_SOCKET=velkari-desktop
DESKTOP_WIDTH=640
DESKTOP_HEIGHT=600
# The box's face, GTK's light window background: a colour the game never draws.
BOX_FACE='srgb(246,245,244)'
# The compositors the script started, the outermost first.
COMPOSITOR_PIDS=()
COMPOSITOR_WIN=
# env's words that run the game as the compositor's user (sway's).
GAME_AS_USER=()

# compositor_has_option PROGRAM OPTION: PROGRAM's --help lists OPTION.
compositor_has_option() { "$1" --help 2>&1 | grep -q -- "$2\\b"; }

# start_compositor gnome|kde|sway: the desktop's compositor on the test
# display, with a runtime directory of its own; a game started after it has no
# X display, only the compositor's socket.
start_compositor() {
  DESKTOP_RUNTIME=$SOCKETS/desktop
  mkdir -m 700 "$DESKTOP_RUNTIME"
  E2E_END_HOOKS+=(end_compositor)
  E2E_FAILURE_HOOKS+=(desktop_last_look)
  DESKTOP=$1
  case $1 in
    gnome) start_mutter ;;
    kde) start_kwin ;;
    sway) start_sway ;;
    *) fail "no such desktop: $1 (gnome, kde or sway)" ;;
  esac
  wait_for "$1's socket" test -S "$DESKTOP_RUNTIME/$DESKTOP_SOCKET"
  wait_for "$1's window on the test display" compositor_window_found
  GAME_ENV=(-u DISPLAY XDG_RUNTIME_DIR="$DESKTOP_RUNTIME" WAYLAND_DISPLAY="$DESKTOP_SOCKET")
  # As on Weston: Mesa's unwinding under AddressSanitizer (see start_weston).
  [[ -z ${ASAN_OPTIONS:-} ]] ||
    GAME_ENV+=(ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=1:detect_leaks=0")
}

# mutter and kwin_wayland want a session bus; each gets one of its own.
start_mutter() {
  local nested=(--nested)
  # Newer mutters name the nested mode otherwise, or with --wayland.
  compositor_has_option mutter --nested || fail "this mutter has no nested mode (--nested)"
  compositor_has_option mutter --no-x11 && nested+=(--no-x11)
  # Its focus messages say which window it gives the keyboard, and why.
  MUTTER_DEBUG=focus XDG_RUNTIME_DIR=$DESKTOP_RUNTIME MUTTER_DEBUG_DUMMY_MODE_SPECS="${DESKTOP_WIDTH}x$DESKTOP_HEIGHT" \
    setsid dbus-run-session -- mutter --wayland "${nested[@]}" --wayland-display "$DESKTOP_SOCKET" \
    >"$SCRATCH/compositor.log" 2>&1 &
  COMPOSITOR_PIDS+=($!)
}

# The packaged kwin_wayland carries a file capability, which the kernel
# refuses to honour in a namespace without it: a private copy runs. Its Qt
# platform plugin wants the program's own name.
start_kwin() {
  local kwin flags=()
  kwin=$(command -v kwin_wayland) || fail "no kwin_wayland"
  mkdir "$SCRATCH/kwin"
  cp "$kwin" "$SCRATCH/kwin/kwin_wayland"
  kwin=$SCRATCH/kwin/kwin_wayland
  # The session's parts that a bare KDE compositor can do without, where
  # this KWin still offers to leave them out.
  local flag
  for flag in --no-lockscreen --no-global-shortcuts --no-kactivities; do
    ! compositor_has_option "$kwin" "$flag" || flags+=("$flag")
  done
  # Its debug lines say which window it activates, and on whose behalf.
  QT_LOGGING_RULES="kwin_core.debug=true" XDG_RUNTIME_DIR=$DESKTOP_RUNTIME setsid dbus-run-session -- "$kwin" --x11-display "$DISPLAY" \
    --socket "$DESKTOP_SOCKET" --width "$DESKTOP_WIDTH" --height "$DESKTOP_HEIGHT" "${flags[@]}" \
    >"$SCRATCH/compositor.log" 2>&1 &
  COMPOSITOR_PIDS+=($!)
}

# sway refuses to run as root: as root, sway and the game run as nobody, with
# a home and a runtime directory of their own.
start_sway() {
  local as=()
  if ((EUID == 0)); then
    as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    chown nobody:nogroup "$SCRATCH" "$DESKTOP_RUNTIME"
    chmod 755 "$SCRATCH"
    "${as[@]}" test -x "$SCRATCH" -a -r "$GAME_BIN" ||
      fail "nobody, sway's user here, cannot reach $SCRATCH or read $GAME_BIN"
  fi
  mkdir -p "$SCRATCH/home" "$SCRATCH/cache"
  ((EUID != 0)) || chown nobody:nogroup "$SCRATCH/home" "$SCRATCH/cache"
  # The pictures and the save file are the game's, as its user.
  ((EUID != 0)) || chown nobody:nogroup "$SCRATCH"/*.png
  printf '%s\n' 'xwayland disable' "output * mode ${DESKTOP_WIDTH}x$DESKTOP_HEIGHT" \
    'output * bg #204060 solid_color' >"$SCRATCH/sway.config"
  chmod 644 "$SCRATCH/sway.config"
  local user_env=(HOME="$SCRATCH/home" XDG_CACHE_HOME="$SCRATCH/cache" XDG_RUNTIME_DIR="$DESKTOP_RUNTIME")
  env "${user_env[@]}" WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman \
    setsid "${as[@]}" sway --config "$SCRATCH/sway.config" >"$SCRATCH/compositor.log" 2>&1 &
  COMPOSITOR_PIDS+=($!)
  # sway names its own sockets; the game and swaymsg are pointed at them.
  wait_for "sway's sockets" sway_socket_found "$DESKTOP_RUNTIME"
  DESKTOP_SOCKET=${SWAY_WAYLAND##*/}
  export SWAYSOCK
  # sway's window events, a line each, say which window it gives the keyboard.
  swaymsg -t subscribe -m '["window"]' >"$SCRATCH/sway-events.log" 2>&1 &
  GAME_AS_USER=("${user_env[@]}" "${as[@]}")
}

sway_socket_found() {
  local socket
  SWAY_WAYLAND=
  SWAYSOCK=
  for socket in "$1"/wayland-* "$1"/sway-ipc.*.sock; do
    [[ -S $socket ]] || continue
    case $socket in */wayland-*) SWAY_WAYLAND=$socket ;; *) SWAYSOCK=$socket ;; esac
  done
  [[ -n $SWAY_WAYLAND && -n $SWAYSOCK ]]
}

# output_drawn: the compositor's output shows anything but black.
output_drawn() {
  wl_root_shot output || return 1
  [[ $(convert "$ROOT_SHOT" -format '%[max]' info:) != 0 ]]
}

# The compositor's output window: the root's child that covers it.
compositor_window_found() {
  COMPOSITOR_WIN=$(xwininfo -root -children 2>/dev/null |
    sed -n -E "s/^ *(0x[0-9a-f]+) .* ${DESKTOP_WIDTH}x$DESKTOP_HEIGHT\\+0\\+0 .*/\\1/p" | head -n 1)
  [[ -n $COMPOSITOR_WIN ]]
}

# Ends each compositor, the innermost first, and everything in its process
# group (its D-Bus session, its helpers); one that has not gone in 5 s is
# killed.
end_compositor() {
  local i pid until
  for ((i = ${#COMPOSITOR_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${COMPOSITOR_PIDS[i]}
    kill -TERM -- "-$pid" 2>/dev/null
    until=$((SECONDS + 5))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < until)); do sleep 0.1; done
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  COMPOSITOR_PIDS=()
}

desktop_last_look() {
  [[ -n $DISPLAY ]] && import -window root "$SCRATCH/at_failure.root.png" 2>/dev/null
  [[ -f $SCRATCH/compositor.log ]] && { echo "--- compositor's log:" >&2; tail -n 20 "$SCRATCH/compositor.log" >&2; }
}

# start_desktop_game: the game on the compositor, as the compositor's user.
start_desktop_game() {
  start_game SDL_AUDIODRIVER=dummy "${GAME_AS_USER[@]}"
}

# desktop_game_running gnome|kde|sway: the display, the desktop's compositor
# and the game on it, its window up and taking clicks.
desktop_game_running() {
  start_display
  start_compositor "$1"
  start_desktop_game
  desktop_find_game
}

# desktop_keys KEY...: keys typed into the compositor's window, which hands
# them to the window it has given the keyboard.
desktop_keys() {
  xdo windowfocus --sync "$COMPOSITOR_WIN"
  xdo key --delay 30 "$@"
}

# desktop_click X Y: a left press and release at (X, Y) on the output, then
# the pointer to rest in the output's bottom left corner, off any window of
# the game's, where a compositor that draws it leaves it out of the pictures.
desktop_click() {
  xdo mousemove "$1" "$2" click 1
  xdo mousemove 0 $((DESKTOP_HEIGHT - 1))
}

# box_face_pixels: how much of the output shows a box's face.
box_face_pixels() {
  wl_root_shot box || return 1
  convert "$ROOT_SHOT" -fill black +opaque "$BOX_FACE" -fill white -opaque "$BOX_FACE" \
    -format '%[fx:round(mean*w*h)]' info:
}
# A box shows in front when its face covers a good part of the output.
box_in_front() { (($(box_face_pixels) >= 10000)); }
no_box_shown() { (($(box_face_pixels) == 0)); }

# desktop_find_game: waits for the game's window and learns where the
# compositor put it from a click's trace: GAME_X, GAME_Y. Wherever a window
# of 400 x 500 and its title bar stand on the output, (320, 150) falls on the
# top two rows of its board, where no tile of a new game's solved board can
# slide.
desktop_find_game() {
  wait_for "the game's window to take a click" window_takes_click
  wait_for "the game's footer where a press at rest places the window" window_found_at_rest
  note "the game's board is at ($GAME_X, $GAME_Y) on the output"
  # The traces of these clicks are no part of what the script checks.
  : >"$SCRATCH/stdout.txt"
}

# window_found_at_rest: GAME_X and GAME_Y from a press at rest, and the
# game's footer seen there. A press that comes with the pointer's move may be
# read where the move passed, or a pixel off; a second press at the same
# place comes after the compositor has handed on the first, and so the move
# before it. A compositor may still move a new window a little as its
# decorations come: the footer, where the press says it is, tells.
window_found_at_rest() {
  local before at x y
  before=$(stdout_lines)
  xdo mousemove 0 $((DESKTOP_HEIGHT - 1)) mousemove 320 150 click 1
  wait_for "the game's trace of a press" stdout_has_lines $((before + 1))
  xdo click 1
  wait_for "the game's trace of a press at rest" stdout_has_lines $((before + 2))
  xdo mousemove 0 $((DESKTOP_HEIGHT - 1))
  at=$(sed -n "$((before + 2))s/^クリック位置: (\\(-*[0-9]*\\), \\(-*[0-9]*\\))$/\\1 \\2/p" "$SCRATCH/stdout.txt")
  read -r x y <<<"$at"
  [[ -n $y ]] || fail "not a click trace: $(sed -n "$((before + 2))p" "$SCRATCH/stdout.txt")"
  GAME_X=$((320 - x))
  GAME_Y=$((150 - y))
  footer_seen_at "$GAME_X" "$GAME_Y"
}

# footer_seen_at X Y: the output shows, with the game window's board at
# (X, Y), the right half of the footer picture (away from the message line)
# as the game draws it, over black, to within a few pixels.
footer_seen_at() {
  wl_root_shot found || return 1
  convert "$ROOT_SHOT" -crop "200x100+$(($1 + 200))+$(($2 + 400))" +repage "$SCRATCH/found-footer.png" &&
    convert "$SCRATCH/frame.png" -background black -flatten -crop 200x100+200+0 +repage \
      "$SCRATCH/footer-part.png" || return 1
  local differ
  differ=$(compare -metric AE -fuzz 3% "$SCRATCH/found-footer.png" "$SCRATCH/footer-part.png" null: 2>&1) || true
  [[ $differ =~ ^[0-9]+$ ]] && ((differ < 100))
}

# window_takes_click: a click at (320, 150) has been traced within a second
# or two, so that no trace of it can come later; the game is still running,
# and the compositor has found what it needs to decorate the window.
window_takes_click() {
  expect_game_running "before its window was found"
  local missing before
  missing=$(grep -a -m 1 'Could not locate decoration plugin' "$SCRATCH/compositor.log" || true)
  [[ -z $missing ]] || fail "the compositor cannot decorate the game window: $missing"
  before=$(stdout_lines)
  desktop_click 320 150
  within 1 stdout_has_lines $((before + 1))
}

# focus_log: where the compositor tells which window it gives the keyboard.
focus_log() {
  if [[ -f $SCRATCH/sway-events.log ]]; then echo "$SCRATCH/sway-events.log"; else echo "$SCRATCH/compositor.log"; fi
}
focus_log_size() { stat -c %s "$(focus_log)"; }

# sway_event_in EVENTS CHANGE TITLE [focused]: among sway's window EVENTS,
# a CHANGE of the window TITLE (one that had the keyboard, if asked). jq -e
# alone would go by the last event only.
sway_event_in() {
  # shellcheck disable=SC2016  # jq's own variables
  jq -n -e --arg c "$2" --arg t "$3" --arg f "${4:-}" \
    'any(inputs; .change == $c and .container.name == $t and ($f == "" or .container.focused))' \
    <<<"$1" >/dev/null 2>&1
}

# box_given_keyboard_since SIZE TITLE: since the focus log was SIZE bytes
# long, the compositor has given the keyboard to the box TITLE: mutter
# names windows by number (the box is the one it focused last before SIZE),
# KWin and sway by title.
box_given_keyboard_since() {
  local since=$1 title=$2 news
  news=$(tail -c "+$((since + 1))" "$(focus_log)")
  case $DESKTOP in
    gnome)
      local box
      box=$(head -c "$since" "$SCRATCH/compositor.log" | sed -n -E 's/.*FOCUS: \* Focus --> (W[0-9]+).*/\1/p' | tail -n 1)
      # Newer mutters write each window's title after its number.
      local named='( \([^)]*\))?'
      grep -a -q -E "FOCUS: (\* Focus --> $box\b|W[0-9]+$named has $box$named as a modal transient, so focusing it instead)" \
        <<<"$news" ;;
    kde) grep -a -q -F "caption=\"$title\") " <<<"$(grep -a 'kwin_core: activating ' <<<"$news")" ;;
    sway) sway_event_in "$news" focus "$title" ;;
  esac
}

# sway_focused_window: the window sway gives the keyboard now, its id and
# its title.
sway_focused_window() {
  swaymsg -t get_tree | jq -r '.. | objects | select(.focused? == true) | "\(.id) \(.name)"'
}

# box_has_keyboard TITLE: the box TITLE in front, and on sway the window
# that now has the keyboard. sway marks an activated box urgent only, and
# the game shows it anew: keys typed before then would reach the game window.
box_has_keyboard() {
  box_in_front || return 1
  [[ $DESKTOP != sway ]] || [[ $(sway_focused_window) == *" $1" ]]
}

# box_closed_since SIZE TITLE: the box TITLE has closed since the focus log
# was SIZE bytes long, and no box shows. A box shown anew leaves the screen
# for a moment too; on sway, where that happens every time a box lacks the
# keyboard, only a close of the box that has the keyboard is its answer.
box_closed_since() {
  local since=$1 title=$2
  if [[ $DESKTOP == sway ]]; then
    sway_event_in "$(tail -c "+$((since + 1))" "$(focus_log)")" close "$title" focused || return 1
  fi
  no_box_shown
}

# desktop_board_shot NAME: the game's board as the output shows it, in SHOT.
desktop_board_shot() {
  wl_root_shot "$1" || return 1
  SHOT=$SCRATCH/$1.png
  convert "$ROOT_SHOT" -crop "400x500+$GAME_X+$GAME_Y" +repage "$SHOT"
}
desktop_solved_seen() { desktop_board_shot solved && solved_board_seen "$SHOT"; }
desktop_board_is() {
  local name=$1
  shift
  desktop_board_shot "$name" && board_matches "$SHOT" "$@"
}

# desktop_handled_so_far: a left press on the footer outside every command
# area writes only its trace; once that is out, everything before it has
# been handled.
desktop_handled_so_far() {
  local marker before
  # shellcheck disable=SC2153  # MARKER is lib.sh's
  marker=$(click_trace "${MARKER[@]}")
  before=$(stdout_count_of "$marker")
  desktop_click $((GAME_X + MARKER[0])) $((GAME_Y + MARKER[1]))
  wait_for "the marker's click trace" stdout_has_count_of "$marker" $((before + 1))
}
