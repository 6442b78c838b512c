#!/usr/bin/env bash
# Installs what the 32-bit Windows build and its tests need on Debian: the
# MinGW-w64 i686 cross compiler and binutils, the GoogleTest sources for the
# cross-built unit tests, and Wine with its 32-bit half (the i386
# architecture is added to dpkg for it). Then it creates the project's Wine
# prefix once, so that the first test does not pay for it. Installs only
# what is missing; needs root (or sudo) for apt-get and binfmt_misc.
#
# The prefix is a 64-bit one with its 32-bit (WoW64) side: Wine's own
# services run as 64-bit programs, our 32-bit programs beside them.
#
# 32-bit programs need a kernel that runs 32-bit x86 code. Where the kernel
# has that switched off, this script runs them under qemu-user instead: it
# installs qemu-user (version 8 or later: older ones spend about a minute
# in every Wine start; on Debian 12 that version comes from
# bookworm-backports, which the script adds to apt's sources for this one
# package) and registers it with binfmt_misc for 32-bit x86 programs.
# QUENLOR_WINE_EMULATION=off skips that; Wine then cannot start there.
#
# Usage: scripts/install-windows-deps.sh
# Environment: QUENLOR_WINEPREFIX (default ~/.cache/quenlor/wine),
#              QUENLOR_WINE_EMULATION (auto, the default, or off).
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "adding the i386 architecture to dpkg (for 32-bit Wine)"
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  "${sudo_cmd[@]}" apt-get update -qq
fi
scripts/install-missing-packages.sh g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest \
  wine wine32:i386 wine64

# ---- can this kernel run 32-bit x86 programs? ---------------------------------
source scripts/wine-env.sh
binfmt=/proc/sys/fs/binfmt_misc

qemu_major() { # the major version of a qemu-user binary, 0 when unknown
  local v
  v=$("$1" --version 2>/dev/null | sed -n '1s/.* version \([0-9]*\)\..*/\1/p')
  echo "${v:-0}"
}

install_qemu() {
  local candidate
  "${sudo_cmd[@]}" apt-get update -qq
  candidate=$(apt-cache policy qemu-user | sed -n 's/^ *Candidate: \(1:\)\{0,1\}\([0-9]*\)\..*/\2/p')
  if [ "${candidate:-0}" -lt 8 ] && grep -qx 'VERSION_CODENAME=bookworm' /etc/os-release; then
    local sources=/etc/apt/sources.list.d/quenlor-bookworm-backports.sources
    if [ ! -e "$sources" ]; then
      echo "adding bookworm-backports to apt's sources (for qemu-user 8 or later)"
      printf '%s\n' "Types: deb" "URIs: http://deb.debian.org/debian" "Suites: bookworm-backports" \
        "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
        "${sudo_cmd[@]}" tee "$sources" >/dev/null
      "${sudo_cmd[@]}" apt-get update -qq
    fi
    echo "installing qemu-user from bookworm-backports"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      -t bookworm-backports qemu-user >/dev/null
  else
    echo "installing qemu-user"
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
      qemu-user >/dev/null
  fi
}

if ! emulation_registered && ! runs_32bit; then
  if [ "${QUENLOR_WINE_EMULATION:-auto}" = off ]; then
    echo "note: this kernel does not run 32-bit x86 programs and emulation is off; Wine cannot start here"
    exit 0
  fi
  echo "this kernel does not run 32-bit x86 programs: running them under qemu-user"
  qemu=$(command -v qemu-i386 || command -v qemu-i386-static || true)
  if [ -z "$qemu" ] || [ "$(qemu_major "$qemu")" -lt 8 ]; then
    install_qemu
    qemu=$(command -v qemu-i386 || command -v qemu-i386-static)
  fi
  [ "$(qemu_major "$qemu")" -ge 8 ] ||
    echo "warning: $qemu is older than qemu 8; every Wine start will take about a minute"
  mountpoint -q "$binfmt" || "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt"
  # ELF class 32, little endian, executable or shared object, machine i386.
  # F: the interpreter is opened now, so it also serves other mount namespaces.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":qemu-i386:M::$magic:$mask:$(readlink -f "$qemu"):F" |
    "${sudo_cmd[@]}" tee "$binfmt/register" >/dev/null
  runs_32bit || { echo "32-bit programs still do not start under $qemu" >&2; exit 1; }
fi

# ---- the Wine prefix ----------------------------------------------------------
# Created once, quietly (no Mono or Gecko installers, no debug chatter); a
# prefix that already has its 32-bit side is left alone.
prefix=$quenlor_wineprefix
if [ ! -f "$prefix/system.reg" ] || ! wine_prefix_ready; then
  echo "creating the Wine prefix $prefix"
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  start=$SECONDS
  wine64=/usr/lib/wine/wine64
  [ -x "$wine64" ] || wine64=wine64
  WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    "$wine64" wineboot --init </dev/null >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" wineserver -w
  if ! wine_prefix_ready; then
    echo "wineboot did not create the 32-bit side of $prefix" >&2
    exit 1
  fi
  echo "Wine prefix created in $((SECONDS - start)) s"
fi
