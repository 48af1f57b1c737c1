#!/usr/bin/env bash
# Installs the Debian packages that playing ("game"), testing ("test") or the
# benchmarks ("bench") need, skipping those already present. Quiet unless
# something fails.
set -euo pipefail

game_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libfontconfig-dev libgtk-3-dev
  fonts-freefont-ttf fonts-ipafont-gothic
)
test_packages=(
  libgtest-dev xvfb xauth xdotool imagemagick
  clang libclang-rt-14-dev
  # llvm-symbolizer: the fuzzers' leak suppressions match function names.
  llvm
  x11-utils desktop-file-utils appstream man-db dpkg-dev file
  valgrind
  # gcc's sanitizer runtimes (libasan8, liblsan0, libubsan1) come with g++.
)

bench_packages=(libbenchmark-dev libxtst-dev xvfb)

packages=("${game_packages[@]}")
case "${1:-game}" in
  test) packages+=("${test_packages[@]}") ;;
  bench) packages+=("${bench_packages[@]}") ;;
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
log=$(mktemp)
if ! { "${as_root[@]}" apt-get update -qq && \
       "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "install_deps: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
rm -f "$log"
