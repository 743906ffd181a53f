#!/usr/bin/env bash
# Checks the names in the program's own code against the naming profile in .clang-tidy
# (clang-tidy's readability-identifier-naming, nothing else) and fails when one breaks it,
# printing each offending name once: file:line:column, what it is, the name and the expected form.
#
#   scripts/check-names.sh               every .cpp under src/ (and every header they include)
#   scripts/check-names.sh FILE.cpp...   only these (their headers are checked with them)
#   NAMES_FOLDERS="src tests bench tools" scripts/check-names.sh   those folders' files too
#
# It reads the compile commands of build/ (configuring it when they are missing); the tests'
# moc output must exist, which any build of build/ makes. Headers are checked through the
# files that include them. NAMES_JOBS sets how many clang-tidy run at once (default: 2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build
out=$build/names
jobs=${NAMES_JOBS:-2}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
clang=$(command -v clang++-14 || command -v clang++)

[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -G Ninja >/dev/null

# The database clang-tidy reads, and one precompiled prelude of Qt headers per group of files.
# The tests, bench and tools are left out by default: they would double the run time.
read -r -a folders <<<"${NAMES_FOLDERS:-src}"
groups=$(python3 scripts/lib/names-db.py "$build" "$out" "$root" src tests bench tools)
for group in $groups; do
    # Rebuilt when its flags or prelude changed, or when clang no longer accepts it (a Qt
    # header newer than it).
    if [ ! -f "$group/prelude.h.pch" ] || [ "$group/flags" -nt "$group/prelude.h.pch" ] \
        || [ "$group/prelude.h" -nt "$group/prelude.h.pch" ] \
        || ! "$clang" @"$group/flags" -include "$group/prelude.h" -fsyntax-only -x c++ /dev/null \
            2>/dev/null; then
        "$clang" @"$group/flags" -x c++-header "$group/prelude.h" -o "$group/prelude.h.pch"
    fi
done

if [ $# -gt 0 ]; then
    files=()
    for f in "$@"; do files+=("$(realpath "$f")"); done
else
    mapfile -t files < <(python3 -c 'import json,sys
root, folders = sys.argv[2], sys.argv[3:]
for e in json.load(open(sys.argv[1])):
    if any(e["file"].startswith(root + "/" + f + "/") for f in folders): print(e["file"])' \
        "$out/compile_commands.json" "$root" "${folders[@]}" | sort)
fi

logs=$out/logs
rm -rf "$logs" && mkdir -p "$logs"
# Each file's report goes to its own log, so that parallel runs do not mix their lines.
# Headers count only when they are the program's own (not the build's moc output).
header_filter="^$root/(src|tests|bench|tools)/"
printf '%s\n' "${files[@]}" | nl -ba -w1 -s' ' | xargs -P "$jobs" -L 1 sh -c \
    '"$0" -p "$1" --quiet --header-filter="$2" "$5" >"$3/$4.log" 2>&1 || true' \
    "$tidy" "$out" "$header_filter" "$logs" 2>/dev/null ||
    true

# Every naming diagnostic once (a header is reported by each file that includes it).
names=$(grep -h 'readability-identifier-naming' "$logs"/*.log | sed "s|^$root/||" \
    | sed 's/ \[readability-identifier-naming.*\]$//; s/: error: /: /; s/: warning: /: /' \
    | sort -t: -k1,1 -k2,2n -u || true)
# Anything else clang reported as an error means a file could not be read as compiled.
broken=$(grep -h -E '(error|fatal error): ' "$logs"/*.log | grep -v 'readability-identifier-naming' \
    | sort -u || true)

status=0
if [ -n "$broken" ]; then
    echo "clang-tidy could not parse some files:" >&2
    echo "$broken" >&2
    status=2
fi
if [ -n "$names" ]; then
    echo "Names that break the naming profile (.clang-tidy):" >&2
    echo "$names" >&2
    echo "$(echo "$names" | wc -l) name(s) in ${#files[@]} file(s) checked." >&2
    status=1
fi
[ $status -eq 0 ] && echo "Names: ${#files[@]} files checked, no naming errors."
exit $status
