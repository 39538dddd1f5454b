#!/usr/bin/env bash
# Renders the main window after a run over a small sample folder, on the
# offscreen platform, to docs/window.png (the README's picture).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${BUILD:-build}
cmake --build "$build" --target window-screenshot >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=$work/home/Desktop/projekt/src
mkdir -p "$sample" "$work/home/Desktop/dokumenty" "$work/home/Desktop/fotky" "$work/out" "$work/runtime"
chmod 700 "$work/runtime"
# Names of different lengths, as a real folder has them.
i=0
for name in analyza_vstupu.c hlavni_okno.c nastaveni_programu.c pomocne_funkce.c zz.c; do
    i=$((i + 1))
    printf 'int f%d(int a) {\r\n  if (a > %d) {\r\n    return g((a, 1);\r\n  }\r\n  return 0;\r\n}\r\n' \
        "$i" "$i" >"$sample/$name"
done
printf 'int t[] = { x[1]], 2 };\r\n' >"$sample/data.h"
printf '#define N 3\r\n' >"$sample/hlavni_okno.h"

mkdir -p "$root/docs"
cd "$work/out"
HOME=$work/home XDG_RUNTIME_DIR=$work/runtime \
    QT_QPA_PLATFORM="offscreen:configfile=$root/tests/offscreen-screen.json" \
    "$build/tools/window-screenshot" "$root/docs/window.png" "$sample"
echo "docs/window.png written"
