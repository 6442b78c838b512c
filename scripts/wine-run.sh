#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine for the cross-built tests
# (CMAKE_CROSSCOMPILING_EMULATOR of cmake/toolchain-i686-mingw.cmake), in
# the project's prefix made by scripts/install-windows-deps.sh: no debug
# chatter, no Mono or Gecko installers, and no standard input for Wine to
# wait on.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
export WINEPREFIX=$quenlor_wineprefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@" </dev/null
