#!/usr/bin/env bash
# The scan's figures against cat over the same files, page cache warm, timed
# in one hyperfine run per corpus: one 1 GiB file of the benchmark corpus, one
# 1 GiB file of real source text (this machine's C++ library headers, repeated),
# and 20,000 files of 2 KiB; the report-heavy run against its I/O floor (reading
# the input, writing its reports' bytes); the folders of many small files
# (20,000 of 2 KiB, 200,000 of 512 B) against ripgrep and grep counting the
# same bytes, warm and (where this user may drop the page cache) cold; then the
# peak memory of kolbrant-scan for those folders and for a 10 MiB and a 1 GiB
# file; the start-up on an empty folder against cat /dev/null; --format=gnu
# against no format and against reports only; and the speed of each block
# kernel without I/O. Run by hand:  bench/scan.sh   (BUILD=folder to use another build folder;
# KOLBRANT_KERNEL=avx2 or portable to time the scan with that kernel)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${BUILD:-build}
"$root/scripts/install-deps.sh" hyperfine time python3 ripgrep grep
cmake --build "$build" --target make-corpus kolbrant-scan kernel-bench >/dev/null
scan=$build/cli/kolbrant-scan

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/big" "$work/small" "$work/tiny" "$work/ten" "$work/out" "$work/real" "$work/floor"
"$build/bench/make-corpus" "$work/big" 1 1073741824
# Real source text: the headers as they are, less any 0x1A (which would end
# the text), repeated up to 1 GiB.
headers=$(ls -d /usr/include/c++/* | sort -V | tail -n 1)
find "$headers" -type f -print0 | sort -z | xargs -0 cat | tr -d '\032' >"$work/headers"
copies=$((1073741824 / $(stat -c %s "$work/headers") + 1))
for ((i = 0; i < copies; i++)); do cat "$work/headers"; done >"$work/real/headers.cpp"
truncate -s 1073741824 "$work/real/headers.cpp"
rm "$work/headers"
"$build/bench/make-corpus" "$work/ten" 1 10485760
"$build/bench/make-corpus" "$work/small" 20000 2048
"$build/bench/make-corpus" "$work/tiny" 200000 512
sync # the corpus is on disk, so that no writeback runs during the timing
cd "$work/out"

# Runs hyperfine on the scan and on cat (or what the fourth argument names);
# prints the medians and their ratio. Hyperfine options in place of the
# usual warm-up and runs may follow.
compare() {
    local name=$1 scanCommand=$2 catCommand=$3 baseline=${4:-cat}
    local json=$work/times.json options=(--warmup 2 --runs 15) shell=(--shell=bash) out=" > /dev/null"
    [[ $# -gt 4 ]] && options=("${@:5}")
    # -N among the options runs the commands without a shell (hyperfine's
    # own output goes to /dev/null then), for the short runs a shell's start
    # would blur.
    if [[ " ${options[*]} " == *" -N "* ]]; then shell=() out=""; fi
    hyperfine "${shell[@]}" "${options[@]}" -i --export-json "$json" \
        "$scanCommand$out" "$catCommand$out" >/dev/null
    python3 - "$json" "$name" "$baseline" <<'PY'
import json, sys
scan, cat = json.load(open(sys.argv[1]))["results"]
print(f"{sys.argv[2]}: kolbrant-scan {scan['median']*1000:.1f} ms, {sys.argv[3]} {cat['median']*1000:.1f} ms, "
      f"ratio {scan['median'] / cat['median']:.2f}")
PY
}

# kernel-bench's first line names the kernel the scans below use.
echo "the scan alone, in memory, on the first 256 MiB of the 1 GiB file:"
"$build/bench/kernel-bench" "$work/big/src000000.c"
compare "one 1 GiB file" "$scan $work/big" "cat $work/big/*"
echo "the same on 256 MiB of real source text:"
"$build/bench/kernel-bench" "$work/real/headers.cpp"
compare "1 GiB of real source text" "$scan $work/real" "cat $work/real/*"
# The I/O floor of the report-heavy run: its input read, its reports' bytes
# written to a file from user space (dd copies through a buffer, as a program
# that formats its output must; cat would hand the copy to the kernel).
"$scan" "$work/big" >/dev/null || true
cp vystup.txt vystupBB.txt "$work/floor"
echo "reports of the 1 GiB file: $(cat "$work/floor"/* | wc -c) bytes"
compare "one 1 GiB file against its I/O floor" "$scan $work/big" \
    "cat $work/big/* >/dev/null; for f in $work/floor/*; do dd if=\$f of=$work/floor-copy-\${f##*/} bs=1M status=none; done" \
    "the I/O floor"
compare "20,000 files of 2 KiB" "$scan $work/small" "cat $work/small/*"

# Start-up, as a hook on every commit pays it: an empty folder, its two
# empty reports written.
mkdir -p "$work/empty"
compare "an empty folder" "$scan $work/empty" "cat /dev/null" "cat /dev/null" -N --warmup 10 --runs 100
# The editors' formats: the findings placed and printed, against the same
# run without a format (64 MiB of real source text) and against reports only
# (320 MiB of corpus, about 100,000 findings).
mkdir -p "$work/real64" "$work/findings"
head -c 67108864 "$work/real/headers.cpp" >"$work/real64/headers.cpp"
head -c 335544320 "$work/big/src000000.c" >"$work/findings/src000000.c"
compare "--format=gnu --no-reports, 64 MiB of real source text" \
    "$scan --format=gnu --no-reports $work/real64" "$scan --no-reports $work/real64" "no format"
compare "--format=gnu --no-reports, 320 MiB of corpus" \
    "$scan --format=gnu --no-reports $work/findings" "$scan $work/findings" "reports only"

# The peers, counting the lines that hold a bracket or brace: they open, read
# and search every file as the scan does, on a thread a core.
rg=(rg -c "'[\[\](){}]'")
grep=(grep -rc "'[][(){}]'")
for folder in small tiny; do
    label=$([[ $folder == small ]] && echo "20,000 files of 2 KiB" || echo "200,000 files of 512 B")
    compare "$label, against rg" "$scan $work/$folder" "${rg[*]} $work/$folder" "rg -c"
    compare "$label, against grep" "$scan $work/$folder" "${grep[*]} $work/$folder" "grep -rc"
done
# The same with the page cache dropped before each run, where this user may.
if [[ -w /proc/sys/vm/drop_caches ]]; then
    for folder in small tiny; do
        label=$([[ $folder == small ]] && echo "20,000 files of 2 KiB" || echo "200,000 files of 512 B")
        compare "$label, cold, against rg" "$scan $work/$folder" "${rg[*]} $work/$folder" "rg -c" \
            --prepare "sync; echo 3 > /proc/sys/vm/drop_caches" --runs 5 --warmup 0
    done
else
    echo "cold runs left out: /proc/sys/vm/drop_caches is not writable for this user"
fi

for folder in small tiny ten big; do
    # kolbrant-scan exits 1 when it finds missing brackets, as it does here.
    peak=$( { /usr/bin/time -v "$scan" "$work/$folder" 2>&1 >/dev/null || true; } |
        awk -F': ' '/Maximum resident/ {print $2}')
    echo "peak memory, $folder: $((peak / 1024)) MiB ($peak KiB)"
done
