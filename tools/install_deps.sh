#!/usr/bin/env bash
# Installs the Debian packages that playing ("game"), testing ("test") or the
# benchmarks ("bench") need, skipping those already present. Quiet unless
# something fails. The same names serve Debian 12 and Debian 13.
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
  # The Wayland tests nest Weston in Xvfb.
  weston
  # The install test checks the .deb with lintian; CI makes a Debian 13 root.
  lintian debootstrap
  # gcc's sanitizer runtimes (libasan8, liblsan0, libubsan1) come with g++.
)

# sgt-puzzles: the peer game the benchmarks start beside Velkari.
bench_packages=(libbenchmark-dev libxtst-dev xvfb sgt-puzzles)

packages=("${game_packages[@]}")
case "${1:-game}" in
  game) ;;
  test) packages+=("${test_packages[@]}") ;;
  bench) packages+=("${bench_packages[@]}") ;;
  *) echo "install_deps: unknown set '$1' (game, test or bench)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install_deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install already running (a desktop's updater) is waited for.
apt=("${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600)
log=$(mktemp)
if ! { "${apt[@]}" update -qq && "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; } \
  >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "install_deps: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
rm -f "$log"
