#!/usr/bin/env bash
# Installs the Debian packages that playing ("game"), the .deb ("package"),
# testing ("test") or the benchmarks ("bench") need, skipping those already
# present. While apt works it shows its progress a line at a time, package by
# package, as plain lines that read the same in a terminal and in a CI log; on
# a failure, apt's whole output. The same names serve Debian 12 and Debian 13.
set -euo pipefail

game_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libfontconfig-dev libgtk-3-dev
  fonts-freefont-ttf fonts-ipafont-gothic
  # On Wayland the window's title bar and close button come from a libdecor
  # plugin, which apt would bring only as a recommendation.
  libdecor-0-plugin-1-cairo
)
test_packages=(
  libgtest-dev xvfb xauth xdotool imagemagick
  # SDL's plain box, which stands in when the boxes' module is missing,
  # draws its text in the X server's own fonts: Xvfb has none without these.
  xfonts-base
  # The release's own clang with its sanitizer and fuzzer runtimes: clang 14
  # on Debian 12, clang 19 on Debian 13.
  clang libclang-rt-dev
  # llvm-symbolizer: the fuzzers' leak suppressions match function names.
  llvm
  x11-utils desktop-file-utils appstream man-db dpkg-dev file
  valgrind
  # The keyboard-layout test sets layouts (setxkbmap, xkbcomp) and presses
  # keys by their raw codes through XTest.
  x11-xkb-utils libxtst-dev
  # The Wayland tests nest Weston in Xvfb.
  weston
  # The scale test publishes a desktop's scale over XSETTINGS as Xfce and
  # GNOME's X11 session do.
  xsettingsd
  # ...and the desktops' own compositors the same way: GNOME's mutter and
  # KDE's kwin_wayland, each in a D-Bus session of its own, and sway, whose
  # window tree jq reads.
  mutter kwin-wayland sway dbus-daemon jq
  # Every Plasma desktop has Breeze, KWin's window decorations; without it
  # KWin 6 asks the game to draw its own title bar, which SDL never does.
  kwin-style-breeze
  # The install test checks the .deb with lintian; CI makes a Debian 13 root.
  lintian debootstrap
  # The install tests install and purge the .deb in a bare root.
  piuparts
  # The Debian 13 stage copies the tree as git lists it.
  git
  # The sound tests run a PipeWire server of their own (with its session
  # manager and its PulseAudio server) on a null sink, and record its monitor.
  pipewire wireplumber pipewire-pulse pulseaudio-utils
  # gcc's sanitizer runtimes (libasan8, liblsan0, libubsan1) come with g++.
)

# The README's .deb recipe: dpkg-shlibdeps (dpkg-dev) names the libraries,
# and CPack reads the binaries with file.
package_packages=(dpkg-dev file)

# sgt-puzzles: the peer game the benchmarks start beside Velkari; Weston
# for the figures of the game as a Wayland client. The click is timed on
# PipeWire's servers of the bench's own, read through libpulse, beside
# gnome-taquin, whose sound reaches the server through libcanberra.
bench_packages=(libbenchmark-dev libxtst-dev xvfb sgt-puzzles weston
  pipewire wireplumber pipewire-pulse pulseaudio-utils dbus-daemon libpulse-dev
  gnome-taquin libcanberra-pulse xdotool imagemagick)

kind=${1:-game}
packages=("${game_packages[@]}")
case "$kind" in
  game) ;;
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${test_packages[@]}") ;;
  bench) packages+=("${bench_packages[@]}") ;;
  *) echo "install_deps: unknown set '$1' (game, package, test or bench)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "velkari: every package for '$kind' is installed"
  exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install_deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another install already running (a desktop's updater) is waited for. One -q
# keeps apt's line per download and dpkg's per step but drops the bars drawn
# with carriage returns.
apt=("${as_root[@]}" apt-get -q -o DPkg::Lock::Timeout=600 -o Dpkg::Progress-Fancy=0 -o Dpkg::Use-Pty=0)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# VELKARI_APT_LOG, when set, takes apt's lines package by package (the test
# command's long runs); the console then shows a line per 50 packages.
apt_log=${VELKARI_APT_LOG:-}
if [[ -n $apt_log ]]; then
  mkdir -p "$(dirname "$apt_log")"
  : >"$apt_log"
fi

# progress: apt's lines that say how far it is, indented under ours; the
# rest (the lists of names, debconf's notes) stays in the log.
progress() {
  local line unpacking= set_up=0
  while IFS= read -r line; do
    case $line in
      Hit:* | Get:* | Ign:* | Err:* | Fetched* | "Need to get"* | *" newly installed, "*)
        if [[ -z $apt_log ]]; then echo "  $line"; else echo "$line" >>"$apt_log"; fi
        [[ -z $apt_log || $line != *" newly installed, "* ]] || echo "  $line" ;;
      Unpacking* | "Setting up"* | "Processing triggers"*)
        if [[ -z $unpacking ]]; then
          echo "velkari: unpacking and setting up the packages"
          unpacking=yes
        fi
        if [[ -z $apt_log ]]; then
          echo "  $line"
        else
          echo "$line" >>"$apt_log"
          if [[ $line == "Setting up"* ]]; then
            set_up=$((set_up + 1))
            ((set_up % 50)) || echo "  $set_up packages set up (apt's lines: ${apt_log#"$PWD"/})"
          fi
        fi ;;
    esac
  done
}

# run_apt FAILURE ARG...: apt-get with its progress shown; when it fails, its
# whole output, then FAILURE.
run_apt() {
  local failure=$1
  shift
  if ! "${apt[@]}" "$@" 2>&1 | tee "$log" | progress; then
    echo "install_deps: apt-get's whole output:" >&2
    cat "$log" >&2
    echo "install_deps: $failure" >&2
    exit 1
  fi
}

echo "velkari: installing ${#missing[@]} packages for '$kind' and what they need: ${missing[*]}"
echo "velkari: reading apt's package lists (apt-get update)"
run_apt "apt-get could not update its package lists, so nothing was installed: ${missing[*]}" update
echo "velkari: downloading the packages (apt-get install)"
run_apt "apt-get could not install: ${missing[*]}" install -y --no-install-recommends "${missing[@]}"
# What apt did, in its own count: a name already served by another package
# installs nothing.
installed=$(sed -n -E 's/.* ([0-9]+) newly installed, .*/\1/p' "$log" | tail -n 1)
echo "velkari: apt installed ${installed:-0} packages for '$kind' (${#missing[@]} asked for, and what they need)"
