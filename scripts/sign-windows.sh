#!/usr/bin/env bash
# Signs a Windows program in place with osslsigncode (Authenticode, SHA-256)
# when KOLBRANT_SIGN_PKCS12 names a PKCS#12 certificate with its key;
# KOLBRANT_SIGN_PASSWORD is its password, KOLBRANT_SIGN_TIMESTAMP_URL (if
# given) an RFC 3161 time-stamp server. Without a certificate it does nothing.
#   scripts/sign-windows.sh FILE
# The password reaches osslsigncode through a file only this user may read,
# in a folder of its own that is removed afterwards: never on a command line.
set -euo pipefail
file=$1
[[ -n "${KOLBRANT_SIGN_PKCS12:-}" ]] || exit 0

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
(
    umask 077
    printf '%s' "${KOLBRANT_SIGN_PASSWORD:-}" >"$temp/password"
)
arguments=(sign -pkcs12 "$KOLBRANT_SIGN_PKCS12" -readpass "$temp/password" -h sha256
    -n Kolbrant -i "${KOLBRANT_HOMEPAGE:-https://vemarik.cz/kolbrant}")
if [[ -n "${KOLBRANT_SIGN_TIMESTAMP_URL:-}" ]]; then
    arguments+=(-ts "$KOLBRANT_SIGN_TIMESTAMP_URL")
fi
osslsigncode "${arguments[@]}" -in "$file" -out "$temp/signed" >"$temp/log" 2>&1 || {
    echo "sign-windows.sh: cannot sign $file:" >&2
    cat "$temp/log" >&2
    exit 1
}
cat "$temp/signed" >"$file"
