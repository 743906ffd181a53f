#!/usr/bin/env bash
# Runs random shop days one seed after another for as long as asked, on SQLite and, where a
# PostgreSQL cluster can be made (scripts/lib/throwaway-pg.sh), on PostgreSQL too; prints the
# failing seeds with their shrunk days.
#   scripts/random-days.sh [minutes (10)] [first seed (1000)]
# MIRELO_DAY_STEPS sets the user steps a day (150).
set -uo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
seed=${2:-1000}
cmake --build build -j "$(nproc)" --target ui_tst_randomdays >/dev/null || exit 1
# A copy, so a rebuild while the seeds run does not pull the program from under them.
work=$(mktemp -d /tmp/random-days.XXXXXX)
cp build/tests/ui/shopday/ui_tst_randomdays "$work/"
test=$work/ui_tst_randomdays
export QT_QPA_PLATFORM=offscreen
# A shrink runs the day again and again: room for it, but no seed may hang the run.
export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-900000}
if ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1; then
    . scripts/lib/throwaway-pg.sh
    start_throwaway_pg
fi
end=$(( $(date +%s) + minutes * 60 ))
failed=()
ran=0
while [ "$(date +%s)" -lt "$end" ]; do
    out=$(MIRELO_DAY_SEEDS=$seed "$test" randomDay -maxwarnings 0 2>&1)
    rc=$?
    if ! printf '%s\n' "$out" | grep -q '^Totals:'; then
        echo "---- seed $seed: the test program did not finish (exit $rc)"
        printf '%s\n' "$out" | tail -n 20
        failed+=("$seed")
        break
    fi
    if [ $rc -ne 0 ]; then
        failed+=("$seed")
        echo "---- seed $seed fails"
        printf '%s\n' "$out" | sed -n '/^FAIL!/,/Loc:/p'
    fi
    ran=$((ran + 1))
    seed=$((seed + 1))
done
rm -rf "$work"
echo "random days: $ran seeds run, ${#failed[@]} failing${failed:+: ${failed[*]}}"
[ ${#failed[@]} -eq 0 ]
