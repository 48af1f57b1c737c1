#!/usr/bin/env bash
# A Wayland desktop at 200 % (Weston at --scale=2) with Xwayland beside it,
# as GNOME's and KDE's sessions are: the game is a Wayland client of its
# own, hands the compositor pictures of 800 x 1000 at buffer scale 2, and
# what the output shows is the game's own 2x drawing, pixel for pixel; with
# SDL_VIDEODRIVER=x11 the player still has the X11 window.
# Usage: wayland_scale.sh GAME_BINARY DATA_DIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Room on the test display for the window at 200 % and for Weston's output,
# 600 x 600 in the desktop's units and so 1200 x 1200 device pixels; the
# pointer enters it from the bare root on its right and rests at its corner.
start_display -screen 0 1280x1280x24
unset GDK_SCALE
WL_OUTSIDE=(1230 10)
WL_REST=(1190 1190)

note "the game's own drawing at 2x, on X11 with GDK_SCALE=2"
start_game GDK_SCALE=2
find_game_window
wait_for "the solved board at scale 2" shot_scaled_solved 2
drawn_at_2x=$SCRATCH/drawn_at_2x.png
convert "$SHOT" -crop 800x800+0+0 +repage "$drawn_at_2x"
kill -TERM "$GAME_PID"
wait_game_exit

start_weston --scale=2
# Both displays, as on a Wayland session with Xwayland.
GAME_ENV=(DISPLAY="$DISPLAY" "${WESTON_ENV[@]}")

# game_client: Weston's name for the client that titled a window Velkari.
game_client() {
  grep -a -o -E 'client 0x[0-9a-f]+( \(PID [0-9]+\))? rq xdg_toplevel@[0-9]+\.set_title\("Velkari"\)' \
    "$WESTON_LOG" | head -n 1 | cut -d ' ' -f 2
}
# game_requests PATTERN: the game client's requests that match PATTERN.
game_requests() { grep -a -E "client $(game_client)( \\(PID [0-9]+\\))? rq .*$1" "$WESTON_LOG"; }

note "with DISPLAY and WAYLAND_DISPLAY both set, the game is a Wayland client"
start_game
wait_for "the game's window on Weston" wl_game_window_open
[[ -z $(xdotool search --name '^Velkari$' 2>/dev/null) ]] || fail "the game opened an X11 window"
picture_at_2x() { game_requests 'create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, 800, 1000,' >/dev/null; }
wait_for "an 800 x 1000 picture from the game" picture_at_2x
# SDL 2.26 sets the surface's buffer scale; SDL 2.32 (Debian 13) keeps scale
# 1 and sets a viewport of 400 x 500 over the 800 x 1000 picture instead.
scale_told() { game_requests 'set_buffer_scale\(2\)|wp_viewport@[0-9]+\.set_destination\(400, 500\)' >/dev/null; }
wait_for "the game to tell the compositor its pictures are at 2x (buffer scale 2 or a 400 x 500 viewport)" scale_told
! game_requests 'create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, 400, 500,' >/dev/null ||
  fail "the game also handed over a 400 x 500 picture"

note "the output shows the game's 2x drawing, unscaled"
# game_drawn_on_output: the game window covers its 800 x 1000 device pixels
# of the output.
game_drawn_on_output() {
  wl_root_shot drawn || return 1
  (($(convert "$ROOT_SHOT" -crop 1200x1200+0+0 +repage -fill white +opaque "$(desktop_colour)" \
    -fill black -opaque "$(desktop_colour)" -format '%[fx:round(mean*w*h)]' info:) >= 800 * 1000))
}
wait_for "the game's window drawn on Weston's output" game_drawn_on_output
# Weston places a window anywhere on its output with its left edge within
# 200 units of the output's and its top within 100: (300, 150) falls on the
# board's top two rows, where no tile of the solved board can slide. At
# scale 2 the board's top-left corner is at twice the units it is at.
read -r x y < <(wl_click_trace_at 600 300)
[[ -n $y ]] || fail "not a click trace: $(tail -n 1 "$SCRATCH/stdout.txt")"
left=$((2 * (300 - x)))
top=$((2 * (150 - y)))
# output_board_is_2x_drawing: the board on the output equals the game's 2x drawing.
output_board_is_2x_drawing() {
  wl_root_shot output || return 1
  OUTPUT_DIFFERENCE=$(convert "$ROOT_SHOT" -crop "800x800+$left+$top" +repage "$drawn_at_2x" \
    -compose difference -composite -format '%[max]' info:)
  [[ $OUTPUT_DIFFERENCE == 0 ]]
}
output_board_is_2x_drawing || wait_for "the output's board at ($left, $top) to equal the 2x drawing \
(differing by up to $OUTPUT_DIFFERENCE)" output_board_is_2x_drawing
note "the board at ($left, $top) on the output: $(steep_steps "$drawn_at_2x" 800 800) steep steps, as drawn"
kill -TERM "$GAME_PID"
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS: $(cat "$SCRATCH/stderr.txt")"

note "SDL_VIDEODRIVER=x11 keeps the X11 window"
titled_on_weston() { grep -a -c -F 'set_title("Velkari")' "$WESTON_LOG" || true; }
titled_before=$(titled_on_weston)
start_game SDL_VIDEODRIVER=x11
x11_window_found() { [[ -n $(xdotool search --onlyvisible --name '^Velkari$' 2>/dev/null) ]]; }
wait_for "the game's X11 window" x11_window_found
(($(titled_on_weston) == titled_before)) || fail "the game also opened a window on Weston"
kill -TERM "$GAME_PID"
wait_game_exit
((GAME_STATUS == 0)) || fail "exit status $GAME_STATUS: $(cat "$SCRATCH/stderr.txt")"
note "passed"
