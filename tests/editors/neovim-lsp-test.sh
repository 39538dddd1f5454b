#!/usr/bin/env bash
# Neovim (Debian's neovim, headless) starts kolbrant-scan --lsp with its own
# LSP client (vim.lsp.start_client) and shows the diagnostics of a file with
# non-ASCII letters before a block at the right lines and columns, in the
# client's default UTF-16 and in UTF-8, after a change too.
#   neovim-lsp-test.sh KOLBRANT_SCAN ENCODING
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scan=$1
encoding=$2
command -v nvim >/dev/null || { echo "FAIL: no nvim (scripts/install-deps.sh installs neovim)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/kolbrant.c" "$work/kolbrant.c"
# Neovim's state and log stay in the test's folder.
export HOME=$work XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
out=$work/out.txt
KOLBRANT_SCAN=$scan KOLBRANT_FILE=$work/kolbrant.c KOLBRANT_ENCODING=$encoding KOLBRANT_OUT=$out \
    timeout 60 nvim --headless --clean -n -c "luafile $here/neovim-lsp-test.lua" </dev/null >/dev/null 2>&1 ||
    { echo "FAIL: nvim ended with $?"; cat "$out" 2>/dev/null; exit 1; }

[[ $encoding == utf-8 ]] && sent=20 || sent=17
expected="open 2:14 warning kolbrant KB1 blok chybí 1x pravá kulatá závorka - )
open 3:21 warning kolbrant KB3 blok chybí 1x pravá hranatá závorka - ]
open 4:5 warning kolbrant KB4 blok chybí 1x levá hranatá závorka - [
sent 3 character $sent
change 2:14 warning kolbrant KB1 blok chybí 1x pravá kulatá závorka - )
change 3:21 warning kolbrant KB1 blok chybí 1x pravá kulatá závorka - )
change 3:21 warning kolbrant KB3 blok chybí 1x pravá hranatá závorka - ]
change 4:5 warning kolbrant KB1 blok chybí 1x pravá kulatá závorka - )
change 4:5 warning kolbrant KB4 blok chybí 1x levá hranatá závorka - [
close 0
exit 0"
actual=$(cat "$out")
if [[ "$actual" != "$expected" ]]; then
    echo "FAIL: Neovim ($encoding) showed:"
    echo "$actual"
    echo "expected:"
    echo "$expected"
    exit 1
fi
echo "Neovim ($encoding): diagnostics at the right places, after a change too"
