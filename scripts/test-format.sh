#!/usr/bin/env bash
# Fails when a C++ source's layout differs from .clang-format.
set -euo pipefail
exec "$(dirname "$0")/format.sh" --check
