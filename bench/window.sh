#!/usr/bin/env bash
# The window's figures, on the offscreen platform: showing a folder of 100,000
# files, and a "Go!" run over 20,000 files of 2 KiB through the window against
# the same run without a window and against kolbrant-scan. Run by hand:
#   bench/window.sh            (BUILD=folder to use another build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${BUILD:-build}
command -v hyperfine >/dev/null || "$root/scripts/install-deps.sh" hyperfine
cmake --build "$build" --target window-bench make-corpus kolbrant-scan >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/big" "$work/run" "$work/home/Desktop" "$work/out" "$work/runtime"
chmod 700 "$work/runtime"
"$build/bench/make-corpus" "$work/big" 100000 0
"$build/bench/make-corpus" "$work/run" 20000 2048

cd "$work/out"
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
    "$build/bench/window-bench" "$work/big" "$work/run"
hyperfine --warmup 1 --runs 10 -N -i "$build/cli/kolbrant-scan $work/run" 2>&1 | grep -v '^ *$'
