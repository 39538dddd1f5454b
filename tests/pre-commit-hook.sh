#!/usr/bin/env bash
# The project's pre-commit hook on a repository with a finding: the run fails
# with the finding on its output, twice alike (no report is left to scan), and
# passes once the file is mended. Arguments: the project's source folder and
# the folder that holds kolbrant-scan.
set -euo pipefail
source_dir=$1
command_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export PATH="$command_dir:$PATH" PRE_COMMIT_HOME="$work/cache" HOME="$work"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@localhost
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@localhost
repo=$work/repo
mkdir -p "$repo/src"
cd "$repo"
git init -q
printf 'int f() {\n  return g((1);\n}\n' >src/bad.c
git add src/bad.c

fail() { echo "FAIL: $*"; exit 1; }
for run in 1 2; do
    if pre-commit try-repo "$source_dir" kolbrant --all-files >"$work/out" 2>&1; then
        cat "$work/out"; fail "run $run passed with a finding"
    fi
    grep -q "src/bad.c:1:9: warning: blok chybí 1x pravá kulatá závorka - )" "$work/out" ||
        { cat "$work/out"; fail "run $run: no finding on the output"; }
    [[ ! -e vystup.txt && ! -e vystupBB.txt ]] || fail "run $run left reports behind"
done

printf 'int f() {\n  return g((1));\n}\n' >src/bad.c
git add src/bad.c
pre-commit try-repo "$source_dir" kolbrant --all-files >"$work/out" 2>&1 ||
    { cat "$work/out"; fail "the mended file still fails"; }
