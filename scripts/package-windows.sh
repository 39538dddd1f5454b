#!/usr/bin/env bash
# Makes Kolbrant's Windows packages from a Windows build: the setup
# kolbrant-VERSION-setup.exe (NSIS) and the portable kolbrant-VERSION-win64.zip,
# in OUTPUT (default: the build folder). With KOLBRANT_SIGN_PKCS12 set, both
# programs, the uninstaller and the setup are signed (scripts/sign-windows.sh).
#   scripts/package-windows.sh BUILD VERSION HOMEPAGE [OUTPUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$2
homepage=$3
output=$(cd "${4:-$build}" && pwd)
export KOLBRANT_HOMEPAGE=$homepage

stage=$(mktemp -d "$output/package-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$build/kolbrant.exe" "$build/cli/kolbrant-scan.exe" "$stage/"
# Text files as Notepad reads them: CR LF, and the read-me's UTF-8 marked.
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
{
    printf '\xEF\xBB\xBF'
    sed 's/$/\r/' "$root/resources/README.txt"
} >"$stage/README.txt"

for program in kolbrant.exe kolbrant-scan.exe; do
    "$root/scripts/sign-windows.sh" "$stage/$program"
done

setup="$output/kolbrant-$version-setup.exe"
zip="$output/kolbrant-$version-win64.zip"
sign=()
[[ -z "${KOLBRANT_SIGN_PKCS12:-}" ]] || sign=("-DSIGN=\"$root/scripts/sign-windows.sh\"")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DHOMEPAGE="$homepage" \
    -DICON="$build/icons/kolbrant.ico" -DOUTFILE="$setup" "${sign[@]}" \
    "$root/resources/kolbrant.nsi"

rm -f "$zip"
(cd "$stage" && zip -q -X "$zip" kolbrant.exe kolbrant-scan.exe LICENSE.txt README.txt)
echo "Made $setup and $zip"
