#!/usr/bin/env bash
# The static checks of .clang-tidy over the library, the command and the
# tools, with the compile commands of the ci preset (build/). Fails on any
# finding. The tests are checked by hand (docs/development.md): with their
# test-framework templates a run over them takes about forty minutes here.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v run-clang-tidy >/dev/null || { echo "tidy: run-clang-tidy is missing (scripts/install-deps.sh installs clang-tidy)" >&2; exit 2; }
[ -f build/compile_commands.json ] || cmake --preset ci >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if run-clang-tidy -quiet -p build -j "$jobs" "$PWD/(src|cli|tools)/" >"$log" 2>&1; then
  echo "tidy: src, cli and tools clean under .clang-tidy"
else
  grep -E -A4 '(error|warning): ' "$log" | grep -v 'warnings generated' >&2 || cat "$log" >&2
  echo "tidy: findings above (or run-clang-tidy failed)" >&2
  exit 1
fi
