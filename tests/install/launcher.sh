#!/usr/bin/env bash
# The installed launcher as a menu starts it: from /, with a scratch home, in
# a private X display. It runs the game in the player's data folder under
# each form of XDG_DATA_HOME, keeps the save there across a restart, writes
# nothing where it was started nor under the install, runs nothing from the
# caller's PATH, starts twice at once, and fails in one line, with the
# failure's own reason, when the folder cannot be made or entered or is not a
# plain folder of the player's.
# Usage: launcher.sh BUILD_DIR BINDIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
# shellcheck source-path=SCRIPTDIR source=launched.sh
source "$(dirname "$0")/launched.sh"
build=$(realpath "$1") bindir=$2
e2e_init "$build/velkari" "$(dirname "$0")/../../data" "$3"

# A prefix and homes whose names a careless script would split, expand or run.
prefix="$SCRATCH/pre fix 'ü'"
install_for_launcher "$build" "$bindir" "$prefix"
desktop=$prefix/share/applications/io.github.velkari.velkari.desktop
start_display

# A listing that changes with any file made, removed or rewritten below DIR.
listing() { find "$1" -printf '%P %s %T@\n' | sort; }
# What stands in /: other programs may come and go in its folders, so only
# its names count.
root_names() { find / -mindepth 1 -maxdepth 1 -printf '%P %y\n' | sort; }

record_reads() { [[ -f $1 && $(cat "$1") == "$2" ]]; }

after_right=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15)
after_right_record=1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,15,1

# play_case NAME DATA_DIR VAR=value...: S saves where expected, L after a restart brings it back.
play_case() {
  local name=$1 dir=$2
  shift 2
  note "$name: the game runs in $dir"
  local root_before prefix_before
  root_before=$(root_names)
  prefix_before=$(listing "$prefix")
  start_launcher "$@"
  find_game_window
  wait_for "the solved board" shot_solved
  reference=$SHOT
  game_key Right
  wait_board "${name}_right" "$reference" "${after_right[@]}"
  game_key s
  wait_for "the record in $dir/puzzle.data" record_reads "$dir/puzzle.data" "$after_right_record"
  local image
  for image in piece200.png frame.png piece200@2x.png frame@2x.png piece200@3x.png frame@3x.png; do
    [[ $(readlink "$dir/$image") == "$prefix/share/velkari/$image" ]] ||
      fail "$name: $image is not a link to the installed one: $(ls -l "$dir/$image")"
  done
  close_game_window
  wait_game_exit
  ((GAME_STATUS == 0)) || fail "$name: the launcher ended with $GAME_STATUS after a close"

  start_launcher "$@"
  find_game_window
  wait_for "the solved board after the restart" shot_solved
  game_key l
  wait_board "${name}_loaded" "$reference" "${after_right[@]}"
  close_game_window
  wait_game_exit

  [[ $(root_names) == "$root_before" ]] || fail "$name: something was written in /"
  [[ $(listing "$prefix") == "$prefix_before" ]] || fail "$name: something was written under the prefix"
  [[ -z $(find "$SCRATCH" -name pwned) ]] || fail "$name: a name from the environment was run"
}

# shellcheck disable=SC2016  # the commands are meant to stay unexpanded
home_named() { printf '%s/%s home Zoë $(touch pwned) `touch pwned`' "$SCRATCH" "$1"; }

note "the window is the menu entry's: its class and its icon"
home=$(home_named window)
start_launcher HOME="$home"
find_game_window
class=$(xprop -id "$GAME_WIN" WM_CLASS | sed 's/.*, "\(.*\)"$/\1/')
[[ $class == "$(sed -n 's/^StartupWMClass=//p' "$desktop")" ]] ||
  fail "window class $class, the desktop entry expects $(grep StartupWMClass "$desktop")"
xprop -id "$GAME_WIN" -notype 32c _NET_WM_ICON >"$SCRATCH/icon.txt"
icon=$(head -c 200 "$SCRATCH/icon.txt")
[[ $icon == "_NET_WM_ICON = 128, 128, "* ]] || fail "the window has no 128 px icon: $icon"
close_game_window
wait_game_exit

# A data home set, with a stale link and an old copy of the pictures left there.
home=$(home_named set)
data_home="$SCRATCH/data home ü 'q' \$HOME"
mkdir -p "$data_home/velkari"
ln -s /nonexistent/piece200.png "$data_home/velkari/piece200.png"
echo "an old picture" >"$data_home/velkari/frame.png"
play_case set "$data_home/velkari" HOME="$home" XDG_DATA_HOME="$data_home"
for form in unset empty relative; do
  home=$(home_named "$form")
  case $form in
  unset) play_case "$form" "$home/.local/share/velkari" HOME="$home" ;;
  empty) play_case "$form" "$home/.local/share/velkari" HOME="$home" XDG_DATA_HOME= ;;
  relative) play_case "$form" "$home/.local/share/velkari" HOME="$home" XDG_DATA_HOME=relative/data ;;
  esac
done

# Commands named as the launcher's own that leave a mark, then do their work:
# first in the caller's PATH, then in the folder it starts from with an empty
# PATH, which a shell searches as the current folder.
fake_bin="$SCRATCH/fake bin"
mkdir "$fake_bin"
for command in mkdir readlink rm ln mktemp mv env; do
  printf '%s\n' '#!/bin/sh' ": >'$SCRATCH/pwned'" "exec /bin/$command \"\$@\"" >"$fake_bin/$command"
  chmod +x "$fake_bin/$command"
done
home=$(home_named "fake commands")
play_case "fake commands in PATH" "$home/.local/share/velkari" HOME="$home" PATH="$fake_bin:$PATH"
home=$(home_named "empty PATH")
launch_from=$fake_bin play_case "an empty PATH" "$home/.local/share/velkari" HOME="$home" PATH=

# expect_start_failure NAME PATTERN VAR=value...: status 1 and one line on
# standard error, matching PATTERN. The words in run_as, when set, run the
# launcher (as another user).
expect_start_failure() {
  local name=$1 pattern=$2 status=0
  shift 2
  (cd / && exec env -i PATH="$PATH" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$SOCKETS/runtime" \
    SDL_AUDIODRIVER=dummy ${launcher_checks[@]+"${launcher_checks[@]}"} "$@" ${run_as[@]+"${run_as[@]}"} \
    timeout -k 2 20 "${launcher_under_test:-$launcher}" >"$SCRATCH/stdout.txt" 2>"$SCRATCH/stderr.txt") ||
    status=$?
  note "$name: status $status, stderr: $(cat "$SCRATCH/stderr.txt")"
  ((status == 1)) || fail "$name: status $status, not 1"
  [[ $(wc -l <"$SCRATCH/stderr.txt") -eq 1 ]] || fail "$name: not one line on standard error"
  grep -qF -- "$pattern" "$SCRATCH/stderr.txt" || fail "$name: the line does not say: $pattern"
}

home=$(home_named failing)
echo "not a folder" >"$SCRATCH/a file"
expect_start_failure "a data home that is a file" \
  "velkari: cannot make the folder $SCRATCH/a file/velkari: Not a directory" \
  HOME="$home" XDG_DATA_HOME="$SCRATCH/a file"
if (($(id -u) != 0)); then
  mkdir -m 555 "$SCRATCH/read-only"
  expect_start_failure "a read-only data home" \
    "velkari: cannot make the folder $SCRATCH/read-only/velkari: Permission denied" \
    HOME="$home" XDG_DATA_HOME="$SCRATCH/read-only"
fi
expect_start_failure "no home at all" "velkari: no folder for the saved game" XDG_DATA_HOME=relative

# A folder that cannot be entered is refused with the failure's own reason.
# A path of over 4096 bytes is made a folder at a time, but cannot be entered
# in one step.
too_long=$SCRATCH/long
for _ in {1..20}; do too_long+=/$(printf '%0250d' 0); done
expect_start_failure "a data folder too long to enter" \
  "velkari: cannot enter the folder $too_long/velkari: File name too long" \
  HOME="$home" XDG_DATA_HOME="$too_long"
rm -rf "$SCRATCH/long"
# A folder of the player's without the right to enter it; root may enter any
# folder, so as root the launcher runs as nobody, from a folder nobody reaches.
shut=$(mktemp -d "${TMPDIR:-/tmp}/velkari-shut.XXXXXX")
remove_shut() { rm -rf "$shut"; }
E2E_FAILURE_HOOKS+=(remove_shut)
chmod 755 "$shut"
mkdir -p "$shut/data/velkari"
cp "$launcher" "$shut/velkari"
run_as=()
if (($(id -u) == 0)); then
  chown 65534:65534 "$shut/data/velkari"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 600 "$shut/data/velkari"
launcher_under_test=$shut/velkari expect_start_failure "a data folder that cannot be entered" \
  "velkari: cannot enter the folder $shut/data/velkari: Permission denied" \
  HOME="$home" XDG_DATA_HOME="$shut/data"
run_as=()
remove_shut

# A data folder that is a link is refused, not followed: the pictures in the
# folder it points to stay as they are.
elsewhere="$SCRATCH/elsewhere"
mkdir "$elsewhere"
for image in piece200.png frame.png; do echo "a picture of mine" >"$elsewhere/$image"; done
for target in "$elsewhere" /nonexistent/folder; do
  linked="$SCRATCH/linked data $(basename "$target")"
  mkdir "$linked"
  ln -s "$target" "$linked/velkari"
  expect_start_failure "a data folder linked to $target" \
    "velkari: will not use the folder $linked/velkari: it is a symbolic link" \
    HOME="$home" XDG_DATA_HOME="$linked"
done
for image in piece200.png frame.png; do
  [[ ! -L $elsewhere/$image && $(cat "$elsewhere/$image") == "a picture of mine" ]] ||
    fail "$image in the folder the link points to was changed: $(ls -l "$elsewhere/$image")"
done
if (($(id -u) == 0)); then
  theirs="$SCRATCH/their data"
  mkdir -p "$theirs/velkari"
  chown 65534:65534 "$theirs/velkari"
  expect_start_failure "another user's data folder" \
    "velkari: will not use the folder $theirs/velkari: it belongs to another user" \
    HOME="$home" XDG_DATA_HOME="$theirs"
  [[ -z $(ls -A "$theirs/velkari") ]] || fail "something was put in another user's folder"
fi
# Two launches at once, as a double click on the menu entry makes, on a first
# run and after an install elsewhere left its links: both start, and the game
# finds both pictures. The game here is a stub that looks for them.
stub="$SCRATCH/stub game"
# shellcheck disable=SC2016  # the stub's own line, expanded when it runs
printf '%s\n' '#!/bin/sh' \
  '[ -r piece200.png ] && [ -r frame.png ] || { echo "no pictures in $PWD" >&2; exit 3; }' >"$stub"
chmod +x "$stub"
stub_launcher="$SCRATCH/stub launcher"
sed "s|^game=.*|game='$stub'|" "$launcher" >"$stub_launcher"
chmod +x "$stub_launcher"
grep -qxF "game='$stub'" "$stub_launcher" || fail "the launcher names its game on no line of its own"
# launch_pair HOME: the stub launcher twice at once; fails unless both start.
launch_pair() {
  local pids=() pid
  for _ in 1 2; do
    env -i PATH="$PATH" HOME="$1" "$stub_launcher" 2>>"$SCRATCH/pairs.txt" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || fail "one of two launches at once failed: $(sort "$SCRATCH/pairs.txt" | uniq -c)"
  done
}
for pair in {1..20}; do
  launch_pair "$SCRATCH/pair $pair"
  for image in piece200.png frame.png; do
    ln -sfn "/elsewhere/$image" "$SCRATCH/pair $pair/.local/share/velkari/$image"
  done
  launch_pair "$SCRATCH/pair $pair"
done
note "20 pairs of launches at once, on a first run and after it: all started"

# The game's own failure comes through the launcher: no display to open.
expect_start_failure "the game cannot start" "velkari: window: cannot start video" HOME="$home"
note "passed"
