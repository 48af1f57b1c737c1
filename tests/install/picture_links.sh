#!/usr/bin/env bash
# A picture's name in the player's data folder that is a link to a folder (a
# player's own, say a folder of tile pictures): the launcher sets the name
# right, so the game starts on its solved board, and the folder the link
# pointed to keeps exactly what it held. Each picture in turn, then both.
# Usage: picture_links.sh BUILD_DIR BINDIR CLOSE_HELPER
# shellcheck source-path=SCRIPTDIR source=../e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
# shellcheck source-path=SCRIPTDIR source=launched.sh
source "$(dirname "$0")/launched.sh"
build=$(realpath "$1") bindir=$2
e2e_init "$build/velkari" "$(dirname "$0")/../../data" "$3"

prefix=$SCRATCH/prefix
install_for_launcher "$build" "$bindir" "$prefix"
start_display

# A listing that changes with any file made, removed or rewritten below DIR,
# links included, never followed.
listing() { find "$1" -printf '%P %y %s %l\n' | sort; }

window_or_end() { has_visible_window Velkari || game_exited; }

# game_starts NAME VAR=value...: the game started from the launcher, on its
# solved board, and closed.
game_starts() {
  local name=$1
  shift
  start_launcher "$@"
  wait_for "the game window, or the launcher's end" window_or_end
  ! game_exited || fail "$name: the game did not start: $(cat "$SCRATCH/stderr.txt")"
  find_game_window
  wait_for "the solved board" shot_solved
  close_game_window
  wait_game_exit
  ((GAME_STATUS == 0)) || fail "$name: the launcher ended with $GAME_STATUS after a close"
}

# linked_to_folder NAME IMAGE...: each IMAGE in a new data folder is a link to
# a folder of the player's, which holds pictures of its own.
linked_to_folder() {
  local name=$1
  shift
  note "$name"
  local home="$SCRATCH/home $name" image
  local dir=$home/.local/share/velkari own=$home/Pictures/tiles
  mkdir -p "$dir" "$own"
  for image in piece200.png frame.png; do echo "a picture of mine" >"$own/$image"; done
  for image in "$@"; do ln -s "$own" "$dir/$image"; done
  local own_before
  own_before=$(listing "$own")
  game_starts "$name" HOME="$home"
  for image in piece200.png frame.png; do
    [[ $(readlink "$dir/$image") == "$prefix/share/velkari/$image" ]] ||
      fail "$name: $image is not a link to the installed one: $(ls -l "$dir/$image")"
  done
  [[ $(listing "$own") == "$own_before" ]] ||
    fail "$name: the player's folder changed:"$'\n'"$(diff <(echo "$own_before") <(listing "$own"))"
  [[ -z $(find "$dir" -name '.*') ]] || fail "$name: a link was left beside the pictures: $(ls -A "$dir")"
}

linked_to_folder "piece200.png a link to a folder" piece200.png
linked_to_folder "frame.png a link to a folder" frame.png
linked_to_folder "both pictures links to a folder" piece200.png frame.png
note "passed"
