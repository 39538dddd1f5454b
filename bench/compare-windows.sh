#!/usr/bin/env bash
# Scans one corpus with the Linux build of kolbrant-scan and with the Windows
# build under wine and compares the reports: they must be equal but for the
# folder's path text (/data/x against Z:\data\x) and the order of the files,
# which the listing takes from the collation on Linux and from StrCmpLogicalW
# on Windows; where the orders differ, both are printed. Exits 1 on any other
# difference.  bench/compare-windows.sh   (BUILD, WINDOWS_BUILD: other folders)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${BUILD:-build}
windowsBuild=$root/${WINDOWS_BUILD:-build-windows}
export WINEDEBUG=-all WINEPREFIX=$windowsBuild/wine-prefix

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/linux" "$work/windows"
"$build/bench/make-corpus" "$work/corpus" 300 4096
# Names whose orders differ between the two: punctuation, case, digit runs.
for name in a10.c a2.c A3.c b.c B.c _x.c '~x.c' x-1.c x1.c 'x 1.c' 'ž.c' 'z.c'; do
    printf '{(}\r\n{]]}\r\n' >"$work/corpus/$name"
done

(cd "$work/linux" && "$build/cli/kolbrant-scan" "$work/corpus" >/dev/null) || [[ $? -eq 1 ]]
windowsFolder="Z:${work//\//\\}\\corpus"
(cd "$work/windows" && wine "$windowsBuild/cli/kolbrant-scan.exe" "$windowsFolder" >/dev/null) ||
    [[ $? -eq 1 ]]

# The reports with the folder's path as FOLDER and "/" as the separator, and
# the same lines ordered by file (a stable sort keeps each file's findings in
# their order). The Windows paths are in the ANSI code page (1252 here), the
# Linux ones UTF-8: "ž" is 0x9E in one, C5 BE in the other.
normalise() { # report folder
    FOLDER=$2 perl -pe 's/\Q$ENV{FOLDER}\E/FOLDER/g; s/FOLDER\\/FOLDER\//g;
        s/FOLDER\/\x9E\.c/FOLDER\/\xC5\xBE.c/g' "$1"
}
status=0
for report in vystup.txt vystupBB.txt; do
    normalise "$work/linux/$report" "$work/corpus" >"$work/linux.$report"
    normalise "$work/windows/$report" "$windowsFolder" >"$work/windows.$report"
    for side in linux windows; do
        { head -n1 "$work/$side.$report"; tail -n+2 "$work/$side.$report" |
            LC_ALL=C sort -s -t'"' -k2,2; } >"$work/$side.$report.byfile"
    done
    lines=$(wc -l <"$work/linux.$report")
    if cmp -s "$work/linux.$report.byfile" "$work/windows.$report.byfile"; then
        echo "$report: $lines lines, equal file by file"
    else
        echo "$report: the reports differ"
        diff "$work/linux.$report.byfile" "$work/windows.$report.byfile" | head -20
        status=1
    fi
done

files() { grep -a -o 'souboru "FOLDER/[^"]*"' "$1" | sed 's|souboru "FOLDER/||; s|"$||' | uniq; }
if cmp -s <(files "$work/linux.vystup.txt") <(files "$work/windows.vystup.txt"); then
    echo "the files stand in the same order"
else
    echo "the order of the files with findings, Linux | Windows, where it differs:"
    diff -y --suppress-common-lines -W 60 <(files "$work/linux.vystup.txt") \
        <(files "$work/windows.vystup.txt") || true
fi
exit $status
