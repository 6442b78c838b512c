#!/usr/bin/env bash
# The static checks of .clang-tidy (tests/.clang-tidy for the tests) over
# the library, the command, the tools and the tests, with the compile
# commands of the ci preset (build/). Fails on any finding. About a quarter
# of an hour on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v run-clang-tidy >/dev/null || { echo "tidy: run-clang-tidy is missing (scripts/install-deps.sh installs clang-tidy)" >&2; exit 2; }
[ -f build/compile_commands.json ] || cmake --preset ci >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if run-clang-tidy -quiet -p build -j "$jobs" "$PWD/(src|cli|tools|tests)/" >"$log" 2>&1; then
  echo "tidy: src, cli, tools and tests clean under .clang-tidy"
else
  grep -E -A4 '(error|warning): ' "$log" | grep -v 'warnings generated' >&2 || cat "$log" >&2
  echo "tidy: findings above (or run-clang-tidy failed)" >&2
  exit 1
fi
