#!/usr/bin/env bash
# The window's figures: showing a folder of 100,000 files, a "Go!" run
# over 20,000 files of 2 KiB through the window against the same run without
# a window and against kolbrant-scan, and a million findings in the findings
# window; on the offscreen platform, which neither
# flushes to a display nor has a window manager, and on Xvfb with openbox,
# where every flush reaches an X server. Run by hand:
#   bench/window.sh            (BUILD=folder to use another build folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${BUILD:-build}
missing=()
for tool in hyperfine openbox xvfb-run; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    packages=(hyperfine openbox xvfb xauth)
    "$root/scripts/install-deps.sh" "${packages[@]}"
fi
cmake --build "$build" --target window-bench make-corpus kolbrant-scan >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/big" "$work/run" "$work/home/Desktop" "$work/out" "$work/runtime"
chmod 700 "$work/runtime"
"$build/bench/make-corpus" "$work/big" 100000 0
"$build/bench/make-corpus" "$work/run" 20000 2048
# A million findings: 100 files of 10,000 blocks that lack a ")".
mkdir -p "$work/findings"
for i in $(seq 100); do awk 'BEGIN { for (i = 0; i < 10000; i++) print "{(}" }' >"$work/findings/f$i.c"; done

cd "$work/out"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
echo "offscreen:"
QT_QPA_PLATFORM="offscreen:configfile=$root/tests/offscreen-screen.json" "$build/bench/window-bench" "$work/big" "$work/run" "$work/findings"
echo "Xvfb with openbox:"
xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    QT_QPA_PLATFORM=xcb "$0" "$1" "$2" "$3"
    kill %1' "$build/bench/window-bench" "$work/big" "$work/run" "$work/findings"
hyperfine --warmup 1 --runs 10 -N -i "$build/cli/kolbrant-scan $work/run" 2>&1 | grep -v '^ *$'
