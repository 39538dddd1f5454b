#!/usr/bin/env bash
# The Debian package as a user gets it: made by `make package`'s target,
# unpacked, its kolbrant-scan run on a small fixture, its files exactly the
# expected ones, and lintian without an error or a warning.
# Argument: the build folder.
set -euo pipefail
build=$1
cmake --build "$build" --target package >/dev/null
deb=$build/kolbrant_0.3_amd64.deb
[[ -f "$deb" ]] || { echo "FAIL: no $deb"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/unpacked"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

expected="/usr/bin/kolbrant
/usr/bin/kolbrant-scan
/usr/libexec/kolbrant/kolbrant-launcher
/usr/share/applications/cz.vemarik.kolbrant.desktop
/usr/share/doc/kolbrant/changelog.gz
/usr/share/doc/kolbrant/copyright"
for size in 128 16 24 256 32 48 64; do
    expected+=$'\n'"/usr/share/icons/hicolor/${size}x${size}/apps/cz.vemarik.kolbrant.png"
done
expected+="
/usr/share/icons/hicolor/scalable/apps/cz.vemarik.kolbrant.svg
/usr/share/man/man1/kolbrant-scan.1.gz
/usr/share/man/man1/kolbrant.1.gz
/usr/share/metainfo/cz.vemarik.kolbrant.metainfo.xml"
actual=$(cd "$work/unpacked" && find . -type f -o -type l | sed 's/^\.//' | LC_ALL=C sort)
[[ "$actual" == "$(LC_ALL=C sort <<<"$expected")" ]] ||
    fail "the package's files differ:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"

scan=$work/unpacked/usr/bin/kolbrant-scan
[[ "$("$scan" --version)" == "kolbrant-scan 0.3" ]] || fail "--version: $("$scan" --version)"
mkdir "$work/fixture"
printf '{ f((x); }\r\n' >"$work/fixture/a.c"
status=0
out=$(cd "$work" && "$scan" --no-reports --format=gnu fixture 2>/dev/null) || status=$?
[[ $status -eq 1 && "$out" == *"a.c:1:1: warning: blok chybí 1x pravá kulatá závorka - )" ]] ||
    fail "the scan (exit $status): $out"

# The same command is the language server: initialize answered, shutdown
# and exit end it with 0.
frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
status=0
served=$( {
    frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
    frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
    frame '{"jsonrpc":"2.0","method":"exit"}'
} | "$scan" --lsp) || status=$?
[[ $status -eq 0 && "$served" == *'"serverInfo":{"name":"kolbrant-scan","version":"0.3"}'* ]] ||
    fail "--lsp (exit $status): $served"

launcher=$work/unpacked/usr/libexec/kolbrant/kolbrant-launcher
grep -q '^exec "/usr/bin/kolbrant"' "$launcher" || fail "the launcher does not start /usr/bin/kolbrant"
grep -qx 'Exec="/usr/libexec/kolbrant/kolbrant-launcher"' \
    "$work/unpacked/usr/share/applications/cz.vemarik.kolbrant.desktop" ||
    fail "the menu entry does not start the launcher"

tags=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[[ -z "$tags" ]] || fail "lintian:"$'\n'"$tags"
exit $failed
