#!/usr/bin/env bash
# Sets up, builds and runs every test on both engines, and a part of them again over SSL.
# PostgreSQL runs as a throwaway cluster on 127.0.0.1 (scram-sha-256 logins, SSL with a CA of its
# own) that is stopped and removed at the end, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A build that warns fails here (not in a user's own build: see scripts/build.sh).
MIRELO_WERROR=${MIRELO_WERROR:-1} scripts/build.sh

. scripts/lib/throwaway-pg.sh
start_throwaway_pg

cd build
ctest --output-on-failure -j 2 "$@"
# A part of the suite again over SSL, the server's certificate and host name verified against the
# cluster's own CA (see scripts/lib/throwaway-pg.sh); tst_sslconnect has the refusals.
MIRELO_TEST_PG_SSL="sslmode=verify-full sslrootcert=$MIRELO_TEST_PG_CA" \
    ctest --output-on-failure -j 2 -R '^core_tst_(tdm|pos|shifts|sslconnect)$'
cd ..

# The naming profile (.clang-tidy) over the program's own code, a few minutes.
scripts/check-names.sh

# The fuzz targets, a minute each (scripts/fuzz.sh runs them longer on demand).
scripts/fuzz.sh 60
