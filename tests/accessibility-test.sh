#!/usr/bin/env bash
# The window as a screen reader sees it: on Xvfb, in a D-Bus session of its
# own with the accessibility bus, a real AT-SPI client (pyatspi) reads the
# window program's controls and hears its result line change.
# Argument: the window program.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # Debian's, which has pyatspi
if [[ -z "${KOLBRANT_ON_XVFB:-}" ]]; then
    for tool in xvfb-run dbus-run-session; do
        command -v "$tool" >/dev/null ||
            { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
    done
    "$python" -c "import pyatspi" 2>/dev/null ||
        { echo "FAIL: pyatspi is missing (scripts/install-deps.sh installs python3-pyatspi)"; exit 1; }
    KOLBRANT_ON_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" \
        dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home/Desktop"
printf '{(}' >"$work/home/Desktop/a.c"
printf '{]}' >"$work/home/Desktop/b.c"
printf '{}' >"$work/home/Desktop/c.c"
cd "$work"
# The bus first, so that the program finds it as it starts.
"$python" -c "import pyatspi; pyatspi.Registry.getDesktop(0)"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" &
pid=$!
"$python" "$here/accessibility-test.py"
