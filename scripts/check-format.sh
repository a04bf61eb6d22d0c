#!/usr/bin/env bash
# Checks that the C++ files changed since the style was last set (the last
# commit that touched .clang-format, which formatted every file) follow it.
# With a revision argument, checks the files changed since that revision.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang-format only knows C-like languages: given the README it wraps and
# spaces it as code, splitting the set-up commands a newcomer copies.
for command in "bash scripts/run.sh" "bash scripts/test.sh"; do
    if ! grep -qxF "    $command" README.md; then
        echo "format: README.md no longer has '$command' as a line of its own (was it put through clang-format?)" >&2
        exit 1
    fi
done

base="${1:-$(git log -1 --format=%H -- .clang-format)}"
mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')
if [ "${#files[@]}" -eq 0 ]; then
    echo "format: no C++ file changed since ${base:0:12}"
    exit 0
fi
if ! clang-format --dry-run --Werror --style=file "${files[@]}" 2> build-format.log; then
    grep -m 20 'error:' build-format.log >&2 || true
    echo "format: these files differ from .clang-format's style; run: clang-format -i --style=file FILE" >&2
    rm -f build-format.log
    exit 1
fi
rm -f build-format.log
echo "format: ${#files[@]} changed C++ files follow .clang-format"
