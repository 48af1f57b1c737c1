# shellcheck shell=bash
# Bare Debian roots, for the Debian 13 stage and the install tests: the
# archive this machine's apt installs from, a minbase debootstrap of a
# release, and mounts for a chroot that are always undone.
# Sourced; needs root for debootstrap, mount and chroot.

# release_codename: this machine's release (bookworm, trixie).
# shellcheck source=/dev/null
release_codename() { (. /etc/os-release && echo "${VERSION_CODENAME:-}"); }

# apt_mirror CODENAME [APT_DIR]: the address of the Debian archive this
# machine's apt (APT_DIR, /etc/apt by default) reads CODENAME's own suite
# from, in sources.list's one-line form or in deb822 .sources files (Debian
# 13's). The first match wins, as in apt.
apt_mirror() {
  local codename=$1 apt_dir=${2:-/etc/apt} files=() file mirror
  [[ -f $apt_dir/sources.list ]] && files+=("$apt_dir/sources.list")
  for file in "$apt_dir"/sources.list.d/*.list "$apt_dir"/sources.list.d/*.sources; do
    [[ -f $file ]] && files+=("$file")
  done
  for file in "${files[@]}"; do
    if [[ $file == *.sources ]]; then
      # Stanzas are parted by blank lines; a field's value may run on over
      # lines that start with a space.
      mirror=$(awk -v suite="$codename" '
        function stanza_done() {
          if ((" " f["types"] " ") ~ / deb / && (" " f["suites"] " ") ~ (" " suite " ") &&
              tolower(f["enabled"]) != "no" && f["uris"] != "") {
            split(f["uris"], uris, " "); print uris[1]; found = 1; exit
          }
          split("", f)
        }
        /^#/ { next }
        /^[ \t]*$/ { stanza_done(); next }
        /^[ \t]/ { value = $0; sub(/^[ \t]+/, "", value); f[name] = f[name] " " value; next }
        { name = tolower($0); sub(/:.*/, "", name); value = $0; sub(/^[^:]*:[ \t]*/, "", value); f[name] = value }
        END { if (!found) stanza_done() }' "$file")
    else
      # deb [options] URI SUITE COMPONENTS...
      mirror=$(sed -E 's/#.*//; s/\[[^]]*\]//' "$file" |
        awk -v suite="$codename" '$1 == "deb" && $3 == suite { print $2; exit }')
    fi
    if [[ -n $mirror ]]; then
      echo "${mirror%/}"
      return 0
    fi
  done
  echo "bare_root: no apt source for Debian $codename in $apt_dir/sources.list or $apt_dir/sources.list.d" >&2
  return 1
}

# debootstrap_root CODENAME DIR LOG: a minbase root of CODENAME in DIR, from
# this machine's mirror, in which no service starts while packages install.
debootstrap_root() {
  local codename=$1 dir=$2 log=$3 mirror
  mirror=$(apt_mirror "$(release_codename)") || return 1
  if ! debootstrap --variant=minbase "$codename" "$dir" "$mirror" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "bare_root: debootstrap of Debian $codename from $mirror failed (log: $log)" >&2
    return 1
  fi
  printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
  chmod 755 "$dir/usr/sbin/policy-rc.d"
}

# Mounts made by mount_in, undone by unmount_all, deepest first.
bare_root_mounts=()

# mount_in DIR MOUNT-ARGS...: mounts onto DIR (made if missing).
mount_in() {
  local target=$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  bare_root_mounts+=("$target")
}

unmount_all() {
  local i
  for ((i = ${#bare_root_mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${bare_root_mounts[i]}" 2>/dev/null || umount -R -l "${bare_root_mounts[i]}" || true
  done
  bare_root_mounts=()
}

# mount_system ROOT: /proc, /sys and a /dev of ROOT's own, so that a chroot
# can install packages and run the tests. The /dev is a fresh tmpfs with the
# usual nodes, never a bind of this machine's: removing a root that is still
# mounted then cannot delete this machine's device nodes.
mount_system() {
  local root=$1 name major minor
  mount_in "$root/proc" -t proc proc
  mount_in "$root/sys" -t sysfs sysfs
  mount_in "$root/dev" -t tmpfs -o mode=755,nosuid tmpfs
  while read -r name major minor; do
    mknod -m 666 "$root/dev/$name" c "$major" "$minor"
  done <<'NODES'
null 1 3
zero 1 5
full 1 7
random 1 8
urandom 1 9
tty 5 0
NODES
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  mount_in "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts
  ln -s pts/ptmx "$root/dev/ptmx"
  mount_in "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
}

# leftover_mounts ROOT: mounts under ROOT that a killed run left, deepest first.
leftover_mounts() {
  awk -v root="$1/" 'index($2, root) == 1 { print $2 }' /proc/mounts | sort -r
}

# copy_tree SRC DEST: the files git knows in SRC and those not yet added, as
# they stand, so that a root's builds never meet this machine's in build/.
# A tree that is itself such a copy (the Debian 13 stage's) has no git: then
# everything but build/.
copy_tree() {
  mkdir -p "$2"
  if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$1" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
      done | tar -c --null -T - | tar -x -C "$2")
  else
    tar -C "$1" -c --exclude=./build --exclude=./.git . | tar -x -C "$2"
  fi
}
