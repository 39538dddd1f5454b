#!/usr/bin/env bash
# Formats the project's C++ sources with clang-format (.clang-format at the
# root); with --check, changes nothing and fails when a source is not
# formatted, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t sources < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [[ "${1:-}" == --check ]]; then
    exec clang-format --dry-run --Werror "${sources[@]}"
fi
clang-format -i "${sources[@]}"
