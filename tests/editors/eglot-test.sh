#!/usr/bin/env bash
# Emacs (Debian's emacs-nox, in batch) with eglot (elpa-eglot) starts
# kolbrant-scan --lsp for a C file and Flymake shows the diagnostics at the
# right lines and columns, non-ASCII letters before a block (eglot counts
# UTF-16), after a change too.
#   eglot-test.sh KOLBRANT_SCAN
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scan=$1
command -v emacs >/dev/null || { echo "FAIL: no emacs (scripts/install-deps.sh installs emacs-nox)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/kolbrant.c" "$work/kolbrant.c"
# Debian's site start-up puts elpa-eglot on the load path; no init file is read.
export HOME=$work
out=$work/out.txt
KOLBRANT_SCAN=$scan KOLBRANT_FILE=$work/kolbrant.c KOLBRANT_OUT=$out \
    timeout 120 emacs --batch -q -l "$here/eglot-test.el" \
    </dev/null >"$work/emacs.log" 2>&1 ||
    { echo "FAIL: emacs ended with $?"; cat "$work/emacs.log" "$out" 2>/dev/null; exit 1; }

expected="open 2:14 eglot-warning kolbrant [KB1]: blok chybí 1x pravá kulatá závorka - )
open 3:17 eglot-warning kolbrant [KB3]: blok chybí 1x pravá hranatá závorka - ]
open 4:5 eglot-warning kolbrant [KB4]: blok chybí 1x levá hranatá závorka - [
change 2:14 eglot-warning kolbrant [KB1]: blok chybí 1x pravá kulatá závorka - )
change 3:17 eglot-warning kolbrant [KB1]: blok chybí 1x pravá kulatá závorka - )
change 3:17 eglot-warning kolbrant [KB3]: blok chybí 1x pravá hranatá závorka - ]
change 4:5 eglot-warning kolbrant [KB1]: blok chybí 1x pravá kulatá závorka - )
change 4:5 eglot-warning kolbrant [KB4]: blok chybí 1x levá hranatá závorka - [
close 0
exit 0"
actual=$(cat "$out")
if [[ "$actual" != "$expected" ]]; then
    echo "FAIL: eglot showed:"
    echo "$actual"
    echo "expected:"
    echo "$expected"
    tail -20 "$work/emacs.log"
    exit 1
fi
echo "eglot: diagnostics at the right places, after a change too"
