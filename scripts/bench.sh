#!/usr/bin/env bash
# Full-size benchmarks: sets up and builds, then runs every bench at its full size on SQLite and
# on a throwaway PostgreSQL cluster (on disk, 127.0.0.1 only, removed afterwards), and writes
# every table (operation, median, floor, ratio, goal) to docs/BENCHMARKS.md. The generated shop
# is 50,000 styles x 12 variants and 2,000,000 confirmed lines; the whole run takes about an hour
# on two cores. Run it on an otherwise idle machine: the floors run in the same process, but a
# busy machine still blurs what the goals compare.
# Usage: scripts/bench.sh [bench_name ...]   (default: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

# The benches that work on an account set run on both engines; the others have no database.
on_both=(bench_bills bench_pos bench_money bench_accounts bench_stock bench_listgrid bench_goods
         bench_import bench_export bench_admin)
plain=(bench_report bench_startup)
# The network edition's latency bench: PostgreSQL through the delay proxy at 40 ms round trip.
pg_only=(bench_latency)
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=("${on_both[@]}" "${plain[@]}" "${pg_only[@]}")

. scripts/lib/throwaway-pg.sh
PGROOT_PARENT=/var/tmp start_throwaway_pg
pg=$MIRELO_TEST_PG
unset MIRELO_TEST_PG

tables=$(mktemp)
log=build/bench.log
: >"$log"
failed=()
run() { # engine bench
    local engine=$1 bench=$2
    echo "== $bench on $engine" | tee -a "$log"
    if [ "$engine" = PostgreSQL ]; then
        MIRELO_TEST_PG=$pg MIRELO_BENCH_MARKDOWN=$tables QT_QPA_PLATFORM=offscreen "build/bench/$bench" >>"$log" 2>&1 \
            || failed+=("$bench ($engine)")
    else
        MIRELO_BENCH_MARKDOWN=$tables QT_QPA_PLATFORM=offscreen "build/bench/$bench" >>"$log" 2>&1 \
            || failed+=("$bench ($engine)")
    fi
}
for b in "${wanted[@]}"; do
    if [[ " ${plain[*]} " == *" $b "* ]]; then
        run none "$b"
    elif [[ " ${pg_only[*]} " == *" $b "* ]]; then
        run PostgreSQL "$b"
    else
        run SQLite "$b"
        run PostgreSQL "$b"
    fi
done

sqlite_version=$(dpkg-query -W -f='${Version}' libsqlite3-0 2>/dev/null | cut -d- -f1 || echo unknown)
pg_version=$("$pgbin/postgres" --version | awk '{ print $3 }')
{
    echo "# Benchmarks"
    echo
    echo "Written by \`scripts/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') at commit $(git rev-parse --short HEAD)."
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores,"
    echo "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) of memory; SQLite $sqlite_version, PostgreSQL $pg_version (a cluster on disk, fsync off)."
    echo
    echo "Each table is one bench on one engine. *median* is the median of *n* runs in milliseconds;"
    echo "*floor* is the same work written by hand (statements prepared once, set-based) in the same"
    echo "run; *ratio* is median / floor; *met* says whether the goal is reached. The generated shop"
    echo "has 50,000 styles x 12 variants, 2,000,000 bill lines of the eight goods-bill kinds, 100,000"
    echo "front-desk sale lines, and receipts and payments settling the bills; each bench's own header"
    echo "says what it measures. bench_latency runs on PostgreSQL only, through the delay proxy at 40 ms"
    echo "round trip on a smaller shop; its operations name their round trips (the program's / the floor's)."
    if [ ${#failed[@]} -gt 0 ]; then
        echo
        echo "Benches with a goal not met or that failed: ${failed[*]} (see build/bench.log)."
    fi
    cat "$tables"
} >docs/BENCHMARKS.md
rm -f "$tables"
echo "docs/BENCHMARKS.md written; the benches' own output is in $log"
