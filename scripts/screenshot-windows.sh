#!/usr/bin/env bash
# Renders the Windows window (kolbrant.exe under wine, on Xvfb with openbox)
# after a run over a small sample folder, to docs/window-windows.png (the
# picture of docs/windows.md). Needs `make windows` first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${WINDOWS_BUILD:-build-windows}
if [[ -z "${KOLBRANT_ON_XVFB:-}" ]]; then
    KOLBRANT_ON_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
        bash "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
    wineserver -k 2>/dev/null || true
    kill "${openbox:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# A home of its own: wine links the profile's Desktop and Documents into it.
mkdir -p "$work/home/Desktop" "$work/home/Documents"
export HOME=$work/home WINEPREFIX=$work/prefix WINEDEBUG=-all
wine wineboot -i </dev/null >/dev/null 2>&1
profile=$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')
sample=$(winepath -u "$profile\\Desktop\\projekt\\src" 2>/dev/null)
# The working directory is Documents\Kolbrant, as the Start menu's entry gives it.
out=$(winepath -u "$profile\\Documents\\Kolbrant" 2>/dev/null)
mkdir -p "$sample" "$sample/../docs" "$(dirname "$(dirname "$sample")")/poznámky" "$out"
# The Linux picture's sample, names of different lengths.
i=0
for name in analyza_vstupu.c hlavni_okno.c nastaveni_programu.c pomocne_funkce.c zz.c; do
    i=$((i + 1))
    printf 'int f%d(int a) {\r\n  if (a > %d) {\r\n    return g((a, 1);\r\n  }\r\n  return 0;\r\n}\r\n' \
        "$i" "$i" >"$sample/$name"
done
printf 'int t[] = { x[1]], 2 };\r\n' >"$sample/data.h"
printf '#define N 3\r\n' >"$sample/hlavni_okno.h"

openbox >/dev/null 2>&1 &
openbox=$!
# Ready once it names itself on the root window, as window managers do.
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
cd "$out"
printf '%s\r\n' "$profile\\Desktop\\projekt\\src" >conf.ini
wine "$build/kolbrant.exe" >/dev/null 2>&1 &
window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Vemarik - Kolbrant v0.3$' 2>/dev/null | head -1) && [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || { echo "the window did not show"; exit 1; }
sleep 1
xdotool windowactivate --sync "$window" key alt+g
for _ in $(seq 100); do
    [[ -s vystupBB.txt ]] && [[ $(grep -c . vystupBB.txt) -ge 12 ]] && break
    sleep 0.1
done
sleep 1
import -frame -window "$window" "$root/docs/window-windows.png"
echo "docs/window-windows.png written"
