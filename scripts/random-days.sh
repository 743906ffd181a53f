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
test=build/tests/ui/shopday/ui_tst_randomdays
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
    if [ $? -ne 0 ]; then
        failed+=("$seed")
        echo "---- seed $seed fails"
        printf '%s\n' "$out" | sed -n '/^FAIL!/,/Loc:/p'
    fi
    ran=$((ran + 1))
    seed=$((seed + 1))
done
echo "random days: $ran seeds run, ${#failed[@]} failing${failed:+: ${failed[*]}}"
[ ${#failed[@]} -eq 0 ]
