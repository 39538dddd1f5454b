#!/usr/bin/env bash
# kolbrant-scan's SARIF log checked by Microsoft's SARIF validator, with the
# SARIF and GitHub rules: a run with findings (CR LF, LF and CR files, a "}"
# with no "{", names to percent-encode, one file outside the working
# directory) and a run that fails. Any error or warning fails the test.
# Arguments: the command, and the folder the validator was installed into
# (scripts/install-deps.sh --tests); nothing is fetched here.
set -euo pipefail
command=$1
tools=$2
validator=$tools/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
if [[ ! -x "$validator" ]]; then
    echo "FAIL: the SARIF validator is missing from $tools:" \
        "scripts/install-deps.sh --tests installs it (npm, from the registry)"
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/src dir" "$work/outside"
printf '{(}\r\n\r\n x{\r\n((}\r\n' >"$work/repo/src dir/a_crlf.c"
printf 'a\n {[\n]]}\n' >"$work/repo/src dir/b_lf.c"
printf '\r\r  {(\r}' >"$work/repo/src dir/c_cr.c"
printf '\t}' >"$work/repo/src dir/"$'d%#\xc3\xa9\xff.c'
printf '{[}' >"$work/outside/e.c"

cd "$work/repo"
status=0
"$command" --format=sarif --no-reports -r . >"$work/findings.sarif" 2>/dev/null || status=$?
[[ $status -eq 1 ]] || { echo "FAIL: exit $status with findings"; exit 1; }
status=0
"$command" --format=sarif --no-reports "$work/outside" >"$work/outside.sarif" 2>/dev/null || status=$?
[[ $status -eq 1 ]] || { echo "FAIL: exit $status with findings outside"; exit 1; }
status=0
"$command" --format=sarif --output-dir="$work/none" . >"$work/failed.sarif" 2>/dev/null || status=$?
[[ $status -eq 2 ]] || { echo "FAIL: exit $status for a missing output folder"; exit 1; }

failed=0
for log in findings outside failed; do
    out=$("$validator" validate --rule-kind "Sarif;Ghas" "$work/$log.sarif" 2>&1)
    if grep -Eq ': (error|warning) ' <<<"$out"; then
        echo "FAIL: $log.sarif"; cat "$work/$log.sarif"; echo; echo "$out"; failed=1
    fi
done
grep -q '"uri":"src%20dir/d%25%23%C3%A9%FF.c","uriBaseId":"WORKDIR"' "$work/findings.sarif" ||
    { echo "FAIL: the name is not percent-encoded under WORKDIR"; failed=1; }
grep -q '"uri":"file://'"$work"'/outside/e.c"' "$work/outside.sarif" ||
    { echo "FAIL: a file outside the working directory has no absolute URI"; failed=1; }
grep -q '"executionSuccessful":false' "$work/failed.sarif" ||
    { echo "FAIL: the failed run's log does not say so"; failed=1; }
exit $failed
