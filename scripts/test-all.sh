#!/usr/bin/env bash
# Sets up, builds and runs every test on both engines. PostgreSQL runs as a throwaway cluster
# on 127.0.0.1 that is stopped and removed at the end, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
# In memory when there is room: the tests create and drop a database for nearly every test
# function, and on a disk the files of each copy cost about twice as long.
pgtmp=/tmp
if [ -d /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 1048576 ]; then
    pgtmp=/dev/shm
fi
pgroot=$(mktemp -d "$pgtmp/mirelo-pg.XXXXXX")
chmod 755 "$pgroot"
mkdir -p "$pgroot/data" "$pgroot/sock"
port=$(( 20000 + RANDOM % 20000 ))
as_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres:postgres "$pgroot"
        (cd /tmp && runuser -u postgres -- "$@")
    else
        (cd /tmp && "$@")
    fi
}
stop_pg() {
    as_pg "$pgbin/pg_ctl" -D "$pgroot/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$pgroot"
}
trap stop_pg EXIT
pguser=$( [ "$(id -u)" -eq 0 ] && echo postgres || id -un )
as_pg "$pgbin/initdb" -D "$pgroot/data" -U "$pguser" -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
as_pg "$pgbin/pg_ctl" -D "$pgroot/data" -l "$pgroot/log" -w \
    -o "-k $pgroot/sock -c listen_addresses=127.0.0.1 -p $port -c fsync=off -c full_page_writes=off" \
    start >/dev/null
export MIRELO_TEST_PG="host=127.0.0.1 port=$port user=$pguser"
echo "PostgreSQL test cluster on 127.0.0.1:$port"

cd build
ctest --output-on-failure -j 2 "$@"
cd ..

# The fuzz targets, a minute each (scripts/fuzz.sh runs them longer on demand).
scripts/fuzz.sh 60
