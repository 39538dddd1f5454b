#!/usr/bin/env bash
# Runs the Windows build's tests under wine, on an X display of their own
# (Xvfb), with the wine prefix inside the build folder.
#   scripts/test-windows.sh BUILD_FOLDER JOBS
set -euo pipefail
build=$1
jobs=$2

if [[ -z "${KOLBRANT_ON_XVFB:-}" ]]; then
    KOLBRANT_ON_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
        "$0" "$@"
fi

export WINEDEBUG=-all WINEPREFIX="$(realpath "$build")/wine-prefix"
mkdir -p "$WINEPREFIX"
# A wineserver left from an earlier call serves another display: it goes. A
# new one outlives each program by a minute, which spares every test the
# start of a server; wineboot starts wine's own services once, with no test's
# output open, so that no test waits for them to leave. The first start makes
# the prefix (about 15 s).
wineserver -k 2>/dev/null || true
wineserver -p60
wine wineboot </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j"$jobs"
