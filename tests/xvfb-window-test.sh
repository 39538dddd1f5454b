#!/usr/bin/env bash
# The window program on a real X server (Xvfb) with a window manager
# (openbox), driven as a user drives it, for what the offscreen platform
# cannot show:
#   run        "Go!" on a folder that takes many seconds: the window is painted
#              again after being minimised and restored during the run; Esc
#              stops the run, its reports holding whole lines; a second run
#              and a close during it: the run stops and the window closes
#              within moments, with conf.ini written and exit 0.
#   read-only  a working directory that cannot be written: after the start's
#              error box, a close shows one error box and the program exits.
# Arguments: the case, the window program, kolbrant-scan. Exit 77: skipped.
set -euo pipefail
case_name=$1
program=$(realpath "$2")
scan=$(realpath "$3")
results=$PWD

if [[ -z "${KOLBRANT_ON_XVFB:-}" ]]; then
    for tool in xvfb-run openbox xdotool wmctrl xprop xwininfo import convert; do
        command -v "$tool" >/dev/null ||
            { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
    done
    KOLBRANT_ON_XVFB=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" \
        bash "$0" "$case_name" "$program" "$scan"
fi

fail() { echo "FAIL: $*"; exit 1; }
now_ms() { date +%s%3N; }
# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false at the deadline.
wait_for() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.1
    done
}

# The sparse file of the run case must be on tmpfs, whose holes read as the
# zero page: elsewhere they would fill the page cache with gigabytes of zeros.
work=
for base in "${TMPDIR:-/tmp}" /dev/shm; do
    if [[ -d "$base" && -w "$base" && "$(stat -f -c %T "$base")" == tmpfs ]]; then
        work=$(mktemp -d -p "$base")
        break
    fi
done
[[ -n "$work" ]] || { echo "SKIP: no tmpfs for the test's files (TMPDIR or /dev/shm)"; exit 77; }
work=$(realpath "$work")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb
mkdir -p "$work/openbox-home"
HOME=$work/openbox-home openbox >/dev/null 2>&1 &
pids+=($!)
# Ready once it names itself on the root window (_NET_SUPPORTING_WM_CHECK),
# as window managers do when they manage; a loaded machine may take long.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 120 wm_ready || fail "openbox did not start within 120 s"

# The managed windows of a process, one "ID TITLE" a line.
windows_of() {
    wmctrl -lp | awk -v pid="$1" '$3 == pid { id = $1; $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print id, $0 }'
}
# The first window of a process with this title, if any.
window_titled() {
    windows_of "$1" | awk -v title="$2" 'substr($0, index($0, " ") + 1) == title { print $1; exit }'
}
has_window() { [[ -n "$(window_titled "$1" "$2")" ]]; }
has_any_window() { [[ -n "$(windows_of "$1")" ]]; }
focused() { [[ "$(xdotool getactivewindow 2>/dev/null)" == $(($1)) ]]; }
unmanaged() { ! wmctrl -l | grep -q "^$1 "; }
# Whether a child process has ended (a zombie until it is waited for).
ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [[ "${stat##*) }" == Z* ]]
}
main_title="Vemarik - Kolbrant v0.3"
box_title=kolbrant

# The error box of a process is dismissed as a user would, with Return on the
# focused box.
dismiss_box() {
    local pid=$1 box
    box=$(window_titled "$pid" "$box_title")
    focused "$box" || wmctrl -i -a "$box"
    wait_for 5 focused "$box" || fail "the error box did not get the focus"
    xdotool key Return
    wait_for 10 unmanaged "$box" || fail "Return did not dismiss the error box"
}

run_case() {
    local src=$work/src out=$work/out home=$work/home
    mkdir -p "$src" "$out" "$home/Desktop" "$work/runtime" "$work/calibrate"
    chmod 700 "$work/runtime"
    printf '{ f((x); }\r\n' >"$src/a.c"
    printf '{ t[1]]; }\r\n' >"$src/z.c"

    # A large file between them, sized for a run of about 24 s on this machine
    # from how long kolbrant-scan takes over 4 GiB of it: long enough for
    # what is tried during it.
    truncate -s 4G "$work/calibrate/zeros"
    local start took
    start=$(now_ms)
    "$scan" --no-reports "$work/calibrate" >/dev/null
    took=$(($(now_ms) - start + 1))
    truncate -s $((4 * 24000 / took + 1))G "$src/m.txt"

    printf '%s\r\n' "$src" >"$out/conf.ini"
    cd "$out"
    HOME=$home XDG_RUNTIME_DIR=$work/runtime "$program" &
    local pid=$!
    pids+=("$pid")
    wait_for 20 has_window "$pid" "$main_title" || fail "the window did not open"
    local window
    window=$(window_titled "$pid" "$main_title")
    # conf.ini again comes from the close.
    rm "$out/conf.ini"

    # A run holds the report open from its start to its end.
    running() {
        local fd
        for fd in "/proc/$pid/fd"/*; do
            [[ "$(readlink "$fd")" == "$out/vystup.txt" ]] && return 0
        done
        return 1
    }
    shown() { xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; }
    go() {
        local clicks
        for clicks in 1 2 3; do
            xdotool mousemove --window "$window" 144 516 click 1
            wait_for 3 running && return 0
        done
        fail "\"Go!\" did not start a run ($clicks clicks)"
    }
    go

    # Restored after being minimised, the window is painted again: not black.
    xdotool windowminimize "$window" 2>/dev/null || fail "the window closed during the run"
    wait_for 5 bash -c "xwininfo -id $window | grep -q IsUnMapped" || fail "the window was not minimised"
    xdotool windowactivate --sync "$window" 2>/dev/null || fail "the window closed during the run"
    wait_for 5 shown || fail "the window was not restored"
    dark_share() {
        import -window "$window" "$work/window.png" 2>/dev/null &&
            convert "$work/window.png" -colorspace gray -threshold 5% -negate -format '%[fx:mean]' info:
    }
    painted() { awk -v share="$(dark_share)" 'BEGIN { exit !(share != "" && share < 0.2) }'; }
    if ! wait_for 3 painted; then
        cp "$work/window.png" "$results/xvfb-window-unpainted.png"
        fail "restored during the run, the window stayed unpainted: $(dark_share) of it dark" \
            "($results/xvfb-window-unpainted.png)"
    fi
    running || fail "the run ended before the window was seen painted; the large file is too small"

    # Esc stops the run; the reports hold whole lines, the same in both.
    local asked took
    asked=$(now_ms)
    xdotool key --window "$window" Escape
    stopped() { ! running; }
    wait_for 10 stopped || fail "Esc did not stop the run"
    took=$(($(now_ms) - asked))
    echo "Esc stopped the run after $took ms"
    shown || fail "the window closed at Esc"
    [[ "$(grep -c $'\r$' "$out/vystup.txt")" == "$(grep -c $'\r$' "$out/vystupBB.txt")" ]] ||
        fail "the stopped run's reports differ in lines"
    [[ "$(tail -c 2 "$out/vystup.txt" | od -An -c | tr -d ' ')" == '\r\n' ]] ||
        fail "the stopped run's report does not end with a whole line"

    # A close during a run stops it, and the window closes as a close does.
    go
    asked=$(now_ms)
    wmctrl -i -c "$window"
    wait_for 10 ended "$pid" || fail "the window did not close during the run"
    took=$(($(now_ms) - asked))
    echo "a close during the run ended the program after $took ms"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "the program exited $status"
    [[ "$(cat "$out/conf.ini" 2>/dev/null)" == "$src"$'\r' ]] || fail "the close did not write conf.ini"
}

read_only_case() {
    local as_user=()
    local user_home=$work/home out=$work/out runtime=$work/runtime
    mkdir -p "$user_home/Desktop" "$out" "$runtime"
    chmod 700 "$runtime"
    if [[ $(id -u) -eq 0 ]]; then
        # root writes anywhere: the program runs as nobody, in a folder of
        # nobody's that nobody cannot write.
        command -v setpriv >/dev/null || { echo "SKIP: root without setpriv to run as nobody"; exit 77; }
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        chmod 755 "$work"
        chown -R nobody:nogroup "$user_home" "$out" "$runtime"
        cp "$XAUTHORITY" "$work/Xauthority"
        chmod 644 "$work/Xauthority"
        export XAUTHORITY=$work/Xauthority
        "${as_user[@]}" test -x "$program" ||
            { echo "SKIP: nobody cannot run $program (a folder on its way is closed to others)"; exit 77; }
    fi
    chmod 555 "$out"
    cd "$out"
    "${as_user[@]}" env HOME="$user_home" XDG_RUNTIME_DIR="$runtime" "$program" &
    local pid=$!
    pids+=("$pid")

    # conf.ini cannot be made at the start: its error comes before the window.
    wait_for 20 has_any_window "$pid" || fail "the program showed no window"
    [[ -n "$(window_titled "$pid" "$box_title")" ]] ||
        fail "the start showed no error box: $(windows_of "$pid")"
    dismiss_box "$pid"
    wait_for 10 has_window "$pid" "$main_title" || fail "the window did not open after the error box"

    wmctrl -i -c "$(window_titled "$pid" "$main_title")"
    wait_for 10 has_window "$pid" "$box_title" || fail "the close showed no error box"
    dismiss_box "$pid"
    wait_for 10 ended "$pid" ||
        fail "the window stayed open after the close's error box: $(windows_of "$pid")"
    local status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "the program exited $status"
    [[ ! -e "$out/conf.ini" ]] || fail "conf.ini was written into the read-only folder"
}

case "$case_name" in
run) run_case ;;
read-only) read_only_case ;;
*) fail "unknown case $case_name" ;;
esac
echo "PASS: $case_name"
