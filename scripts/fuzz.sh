#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, under AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each twice: first every input of its corpus in the repository once (the
# same inputs on every machine, so a fault they show is found everywhere), then fuzzing from
# them for the given seconds (default 600) with a fixed seed (MIRELO_FUZZ_SEED, default 1).
# Fails when a target finds a crash, a leak, a hang or undefined behaviour; the input that did
# it is kept in build-fuzz/fuzz-out/artifacts. What the runs learn (new inputs) stays in
# build-fuzz/fuzz-out.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
seed=${MIRELO_FUZZ_SEED:-1}
build=build-fuzz
out=$build/fuzz-out

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DMIRELO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

# The largest input each reads: ini files and expressions are small, templates and workbooks
# need room for a real one (the seeds).
declare -A max_len=([fuzz_inifile]=8192 [fuzz_templatexml]=65536 [fuzz_expression]=2048
    [fuzz_spreadsheet]=65536)
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14 || true)}
mkdir -p "$out/artifacts"
failed=()
for target in fuzz_inifile fuzz_templatexml fuzz_expression fuzz_spreadsheet; do
    mkdir -p "$out/$target"
    rm -rf "$out/tmp" && mkdir -p "$out/tmp" # the targets' temporary files
    # The same memory limits in both runs: a single allocation past the RSS limit is a fault.
    # (The .xls helper the spreadsheet target runs caps its own memory well below it.)
    limits=(-rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=30
        -artifact_prefix="$out/artifacts/$target-")
    echo "== $target: replaying $(find "fuzz/corpus/$target" -type f | wc -l) inputs"
    # Listed files are run once each, in name order, and nothing else.
    mapfile -t inputs < <(find "fuzz/corpus/$target" -type f | LC_ALL=C sort)
    if ! TMPDIR="$PWD/$out/tmp" "$build/fuzz/$target" "${limits[@]}" "${inputs[@]}" \
        >"$out/$target.replay.log" 2>&1; then
        failed+=("$target (corpus)")
        tail -n 80 "$out/$target.replay.log"
        continue
    fi
    args=("${limits[@]}" -seed="$seed" -max_total_time="$seconds" -max_len="${max_len[$target]}"
        -print_final_stats=1)
    [ -f "fuzz/$target.dict" ] && args+=(-dict="fuzz/$target.dict")
    echo "== $target: $seconds s, seed $seed"
    # New inputs go to the first folder: the seeds in the repository stay as they are.
    if TMPDIR="$PWD/$out/tmp" "$build/fuzz/$target" "${args[@]}" "$out/$target" \
        "fuzz/corpus/$target" >"$out/$target.log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$out/$target.log" || true
    else
        failed+=("$target")
        tail -n 80 "$out/$target.log"
    fi
done
rm -rf "$out/tmp"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $out/artifacts)" >&2
    exit 1
fi
echo "fuzzing: no faults found"
