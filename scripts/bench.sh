#!/usr/bin/env bash
# Benchmarks: sets up and builds, then runs the benches on one shop size and one engine (or
# both), and writes each bench's tables (operation, median, floor, ratio, goal) into
# docs/benchmarks/<size>-<engine>/<bench>.md, from which docs/BENCHMARKS.md is put together.
#   --size full    50,000 styles x 12 variants, 2,000,000 bill lines over three years (default)
#   --size chain   a chain's five years: 200,000 styles x 12 variants, 10,000,000 bill lines,
#                  1,000,000 front-desk sales
#   --engine sqlite | postgresql | both (default both; PostgreSQL on a throwaway cluster on
#                  disk, 127.0.0.1 only, removed afterwards)
# Each engine generates its shop once; every bench after the first works on a copy of it. One
# size on one engine is meant to take at most an hour on two cores. Run it on an otherwise idle
# machine: the floors run in the same process, but a busy machine still blurs what the goals
# compare.
# Usage: scripts/bench.sh [--size full|chain] [--engine sqlite|postgresql|both] [bench_name ...]
#        scripts/bench.sh --doc-only   (puts docs/BENCHMARKS.md together from the parts again)
set -euo pipefail
cd "$(dirname "$0")/.."

size=full
engines=(sqlite postgresql)
wanted=()
doc_only=
while [ $# -gt 0 ]; do
    case "$1" in
    --size) size=$2; shift 2 ;;
    --doc-only) doc_only=1; shift ;;
    --engine)
        case "$2" in
        both) engines=(sqlite postgresql) ;;
        sqlite | postgresql) engines=("$2") ;;
        *) echo "unknown engine: $2" >&2; exit 2 ;;
        esac
        shift 2 ;;
    *) wanted+=("$1"); shift ;;
    esac
done
case "$size" in
full | chain) ;;
*) echo "unknown size: $size" >&2; exit 2 ;;
esac

# The benches that work on an account set run on each engine; the others have no database and
# run with the SQLite part; the network edition's latency bench (PostgreSQL through the delay
# proxy at 40 ms round trip) with the PostgreSQL part.
on_both=(bench_bills bench_pos bench_money bench_accounts bench_stock bench_listgrid bench_goods
         bench_import bench_export bench_admin)
plain=(bench_report bench_startup)
pg_only=(bench_latency)
all_benches=("${on_both[@]}" "${plain[@]}" "${pg_only[@]}")

# docs/BENCHMARKS.md: the machine, what the columns mean, then every part there is.
write_doc() {
    sqlite_version=$(dpkg-query -W -f='${Version}' libsqlite3-0 2>/dev/null | cut -d- -f1 || echo unknown)
    pg_version=$(ls /usr/lib/postgresql 2>/dev/null | sort -n | tail -1)
    {
        echo "# Benchmarks"
        echo
        echo "Put together by \`scripts/bench.sh\` from docs/benchmarks/ (one part per shop size and engine)."
        echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores,"
        echo "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) of memory; SQLite $sqlite_version, PostgreSQL $pg_version (a cluster on disk, fsync off)."
        echo
        echo "Each table is one bench on one engine. *median* is the median of *n* runs in milliseconds;"
        echo "*floor* is the same work written by hand the best way (statements prepared once, set-based)"
        echo "in the same run; *ratio* is median / floor; *met* says whether the goal is reached. Each"
        echo "bench's own header (bench/*.cpp) says what it measures and what its floor does."
        echo
        echo "The full-size shop has 50,000 styles x 12 variants, 2,000,000 bill lines of the eight"
        echo "goods-bill kinds over three years, 100,000 front-desk sale lines, and receipts and payments"
        echo "settling the bills. The chain has 200,000 styles x 12 variants, 10,000,000 bill lines over"
        echo "five years, 1,000,000 front-desk sales of four lines, settled the same way. bench_latency"
        echo "runs on PostgreSQL only, through the delay proxy at 40 ms round trip on a smaller shop; its"
        echo "operations name their round trips (the program's / the floor's)."
        for s in full chain; do
            for e in sqlite postgresql; do
                part=docs/benchmarks/$s-$e
                [ -d "$part" ] || continue
                title=$([ "$s" = full ] && echo "Full-size shop" || echo "A chain's five years")
                engine_name=$([ "$e" = sqlite ] && echo SQLite || echo PostgreSQL)
                echo
                echo "## $title, $engine_name"
                for b in "${all_benches[@]}"; do
                    if [ -f "$part/$b.md" ]; then cat "$part/$b.md"; fi
                done
            done
        done
    } >docs/BENCHMARKS.md
}
if [ -n "$doc_only" ]; then
    write_doc
    exit 0
fi

scripts/install-deps.sh
scripts/build.sh

[ ${#wanted[@]} -gt 0 ] || wanted=("${all_benches[@]}")

shops=$(mktemp -d /var/tmp/mirelo-shops.XXXXXX)
trap 'rm -rf "$shops"' EXIT
export MIRELO_BENCH_SHOPS=$shops
export MIRELO_BENCH_SIZE=$size

mkdir -p build
log=build/bench-$size.log
: >"$log"
for engine in "${engines[@]}"; do
    pg=
    if [ "$engine" = postgresql ]; then
        . scripts/lib/throwaway-pg.sh
        PGROOT_PARENT=/var/tmp start_throwaway_pg
        trap 'stop_throwaway_pg; rm -rf "$shops"' EXIT
        pg=$MIRELO_TEST_PG
        unset MIRELO_TEST_PG
    fi
    part=docs/benchmarks/$size-$engine
    mkdir -p "$part"
    for b in "${wanted[@]}"; do
        if [[ " ${plain[*]} " == *" $b "* ]]; then
            [ "$engine" = sqlite ] || continue
        elif [[ " ${pg_only[*]} " == *" $b "* ]]; then
            [ "$engine" = postgresql ] || continue
        fi
        echo "== $b on $engine ($size)" | tee -a "$log"
        tables=$(mktemp)
        started=$(date +%s)
        status=0
        if [ -n "$pg" ]; then
            MIRELO_TEST_PG=$pg MIRELO_BENCH_MARKDOWN=$tables QT_QPA_PLATFORM=offscreen "build/bench/$b" >>"$log" 2>&1 \
                || status=$?
        else
            MIRELO_BENCH_MARKDOWN=$tables QT_QPA_PLATFORM=offscreen "build/bench/$b" >>"$log" 2>&1 \
                || status=$?
        fi
        {
            echo
            echo "\`$b\` (\`scripts/bench.sh --size $size --engine $engine $b\`), $(date -u '+%Y-%m-%d %H:%M UTC'),"
            echo "commit $(git rev-parse --short HEAD), $(( $(date +%s) - started )) s in all (its shop copied or generated included)."
            if [ "$status" -ne 0 ]; then
                echo "**A goal was not met or the bench failed** (exit $status; see $log)."
            fi
            cat "$tables"
        } >"$part/$b.md"
        rm -f "$tables"
    done
    if [ -n "$pg" ]; then
        stop_throwaway_pg
        trap 'rm -rf "$shops"' EXIT
    fi
done

write_doc
echo "docs/BENCHMARKS.md written; the benches' own output is in $log"
