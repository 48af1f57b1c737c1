#!/usr/bin/env bash
# tools/play.sh as a newcomer's first run sees it, with stand-ins on PATH for
# apt-get, dpkg-query, sudo, cmake and the game, so nothing is installed or
# built: each step says what it does, in order, and apt's lines reach the
# player package by package while apt is still at work. With nothing missing
# apt is left alone; when apt fails, its whole output is shown and the script
# stops there.
# Usage: play_script.sh SOURCE_DIR
set -euo pipefail
source_dir=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velkari-play.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# A copy of the scripts, so the stand-in build lands in the scratch folder.
tree=$scratch/tree
mkdir -p "$tree/tools" "$tree/data" "$scratch/bin"
cp "$source_dir/tools/play.sh" "$source_dir/tools/install_deps.sh" "$tree/tools/"

# What the player sees, one line at a time as it comes; the stand-in apt
# reads it to know whether a line of its own got through.
transcript=$scratch/transcript.txt

cat >"$scratch/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# Every package is missing unless the case says they are all there.
[[ $STAND_IN_INSTALLED == yes ]] && printf 'install ok installed'
EOF

cat >"$scratch/bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF

# apt-get -q's own lines, with the noise a real run has around them. After a
# package's step it waits, up to 10 s, for the line to reach the player;
# a line held back (in a log, a buffer) is written down in held.txt.
cat >"$scratch/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "$*" >>"$STAND_IN_DIR/apt-calls.txt"
say() { echo "$1"; sleep 0.02; }
waited=0
seen() {
  ((waited)) && return 0
  for _ in $(seq 100); do
    grep -Eq "$1" "$STAND_IN_DIR/transcript.txt" && return 0
    sleep 0.1
  done
  echo "$1" >>"$STAND_IN_DIR/held.txt"
  waited=1
}
packages=() option=
for arg; do
  if [[ -n $option ]]; then option=
  elif [[ $arg == -o ]]; then option=yes
  elif [[ $arg != -* && $arg != update && $arg != install ]]; then packages+=("$arg")
  fi
done
case " $* " in
  *" update "*)
    say "Hit:1 file:/srv/archive/debian stable InRelease"
    say "Get:2 file:/srv/archive/debian stable-updates InRelease [55.4 kB]"
    say "Reading package lists..."
    exit 0 ;;
esac
say "Reading package lists..."
echo "${packages[*]}" >"$STAND_IN_DIR/asked.txt"
if [[ $STAND_IN_APT_FAILS == yes ]]; then
  echo "E: Unable to locate package ${packages[0]}" >&2
  exit 100
fi
say "The following NEW packages will be installed:"
say "  ${packages[*]}"
say "0 upgraded, ${#packages[@]} newly installed, 0 to remove and 0 not upgraded."
n=0
for p in "${packages[@]}"; do
  say "Get:$((++n)) file:/srv/archive/debian stable/main amd64 $p amd64 1.0-$n [12.3 kB]"
done
say "debconf: delaying package configuration, since apt-utils is not installed"
say "Fetched 1234 kB in 1s (1000 kB/s)"
for p in "${packages[@]}"; do
  say "Selecting previously unselected package $p."
  say "Preparing to unpack .../${p}_1.0_amd64.deb ..."
  say "Unpacking $p (1.0) ..."
  seen "Unpacking $p "
done
for p in "${packages[@]}"; do
  say "Setting up $p (1.0) ..."
  seen "Setting up $p "
done
say "Processing triggers for man-db (2.11.2-2) ..."
EOF

# The build makes a stand-in game, which says where it runs.
cat >"$scratch/bin/cmake" <<'EOF'
#!/usr/bin/env bash
if [[ $1 == --build ]]; then
  echo "[100%] Built target velkari"
  mkdir -p "$2"
  printf '#!/bin/sh\necho "stand-in game running in $PWD"\n' >"$2/velkari"
  chmod +x "$2/velkari"
else
  echo "-- Configuring done"
fi
EOF
chmod +x "$scratch/bin/"*

# play CASE INSTALLED APT_FAILS: runs the script from /, its output read a
# line at a time into the transcript; the status in status.txt.
play() {
  note "$1"
  rm -f "$transcript" "$scratch/held.txt" "$scratch/apt-calls.txt" "$scratch/asked.txt"
  touch "$transcript"
  (
    cd /
    set +e
    PATH="$scratch/bin:$PATH" STAND_IN_DIR=$scratch STAND_IN_INSTALLED=$2 STAND_IN_APT_FAILS=$3 \
      bash "$tree/tools/play.sh" 2>&1
    echo "$?" >"$scratch/status.txt"
  ) | while IFS= read -r line; do printf '%s\n' "$line" >>"$transcript"; done
}

# in_order PATTERN...: each extended regex matches a line after the line the
# one before it matched.
in_order() {
  local from=0 at
  for pattern; do
    at=$(awk -v from="$from" -v pattern="$pattern" 'NR > from && $0 ~ pattern { print NR; exit }' "$transcript")
    [[ -n $at ]] ||
      fail "no line matching '$pattern' after line $from of what the player saw:"$'\n'"$(cat "$transcript")"
    from=$at
  done
}

status() { cat "$scratch/status.txt"; }


play "a first run: every package missing" no no
[[ $(status) == 0 ]] || fail "play.sh ended with status $(status):"$'\n'"$(cat "$transcript")"
read -ra packages <"$scratch/asked.txt"
((${#packages[@]} > 1)) || fail "apt-get was not asked to install the game's packages"
steps=("^velkari: installing ")
for p in "${packages[@]}"; do steps+=("Unpacking $p "); done
for p in "${packages[@]}"; do steps+=("Setting up $p "); done
steps+=("^velkari: configuring" "^velkari: building" "Built target velkari" "^velkari: starting the game"
        "^stand-in game running in $tree/data$")
in_order "${steps[@]}"
[[ ! -s $scratch/held.txt ]] ||
  fail "apt's progress did not reach the player while apt ran (held back: $(head -n 1 "$scratch/held.txt"))"
! grep -q $'\r' "$transcript" || fail "a line of the output carries a carriage return, which a log shows as a bar"

play "nothing missing" yes no
[[ $(status) == 0 ]] || fail "play.sh ended with status $(status):"$'\n'"$(cat "$transcript")"
[[ ! -e $scratch/apt-calls.txt ]] || fail "apt-get ran with every package installed: $(cat "$scratch/apt-calls.txt")"
in_order "^velkari: configuring" "^velkari: building" "^velkari: starting the game" "^stand-in game running in "

play "apt fails" no yes
[[ $(status) != 0 ]] || fail "play.sh went on after apt-get failed"
in_order "^velkari: installing " "^E: Unable to locate package " "apt-get could not install: "
! grep -Eq "^velkari: (building|starting)|stand-in game" "$transcript" ||
  fail "play.sh built or started the game after apt-get failed:"$'\n'"$(cat "$transcript")"
note "passed"
