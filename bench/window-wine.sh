#!/usr/bin/env bash
# The Windows window's "Go!" over 20,000 files of 2 KiB, under wine on Xvfb
# with openbox, against kolbrant-scan.exe under wine on the same folder. A run
# is timed from the click on "Go!" until both reports are complete (equal to
# kolbrant-scan.exe's); the last count is painted with the last file. Needs
# `make build windows`; run by hand:
#   bench/window-wine.sh       (RUNS=n runs of each, 5 by default;
#                               SCREENSHOT=file.png keeps the window after the last run)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
shot=${SCREENSHOT:+$(realpath -m "$SCREENSHOT")}
if [[ -z "${KOLBRANT_ON_XVFB:-}" ]]; then
    missing=()
    for tool in hyperfine openbox xvfb-run xdotool wine; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        "$root/scripts/install-deps.sh" --windows hyperfine openbox xdotool
    fi
    cmake --build "$root/build" --target make-corpus >/dev/null
    cmake --build "$root/build-windows" --target kolbrant kolbrant-scan >/dev/null
    KOLBRANT_ON_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; kill %1 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/expected" "$work/out"
"$root/build/bench/make-corpus" "$work/run" 20000 2048
openbox >/dev/null 2>&1 &

export WINEDEBUG=-all WINEPREFIX=$root/build-windows/wine-prefix
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p60
wine wineboot </dev/null >/dev/null 2>&1
folder=$(winepath -w "$work/run")

cd "$work/expected"
scan_exe=$root/build-windows/cli/kolbrant-scan.exe
status=0
wine "$scan_exe" "$folder" >/dev/null || status=$?
[[ $status -le 1 ]] || { echo "kolbrant-scan.exe failed ($status)"; exit 1; }
rm vystup.txt vystupBB.txt
echo "kolbrant-scan.exe under wine (its start included):"
# hyperfine splits its command as a shell would: the backslashes doubled. It
# exits 1 on findings, hence -i; the reports show that it ran.
hyperfine --warmup 1 --runs "$runs" -N -i "wine $scan_exe ${folder//\\/\\\\}" 2>&1 | grep -E 'Time|Range'
[[ -f vystup.txt ]] || { echo "kolbrant-scan.exe did not run under hyperfine"; exit 1; }

cd "$work/out"
printf '%s\r\n' "$folder" >conf.ini
wine "$root/build-windows/kolbrant.exe" >/dev/null 2>&1 &
window=
for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Vemarik - Kolbrant' 2>/dev/null | head -1) && break
    sleep 0.1
done
[[ -n "$window" ]] || { echo "the window did not open"; exit 1; }
complete() {
    cmp -s vystup.txt "$work/expected/vystup.txt" && cmp -s vystupBB.txt "$work/expected/vystupBB.txt"
}
# An untimed run first, clicked again until it starts (a click may come
# before the window takes input); it also brings the folder into the cache.
for _ in $(seq 30); do
    xdotool mousemove --window "$window" 144 516 click 1
    sleep 2
    complete && break
done
complete || { echo "\"Go!\" did not run"; exit 1; }
times=()
for run in $(seq "$runs"); do
    rm -f vystup.txt vystupBB.txt
    start=$(date +%s%N)
    xdotool mousemove --window "$window" 144 516 click 1
    deadline=$((start + 120 * 1000000000))
    until complete; do
        (($(date +%s%N) < deadline)) || { echo "run $run did not complete"; exit 1; }
        sleep 0.01
    done
    times+=($((($(date +%s%N) - start) / 1000000)))
done
echo "the window's \"Go!\" under wine, ms: ${times[*]}"
if [[ -n "$shot" ]]; then
    sleep 0.5
    import -window "$window" "$shot"
fi
