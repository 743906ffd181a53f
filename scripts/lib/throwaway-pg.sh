# Sourced by scripts that need PostgreSQL: `start_throwaway_pg` starts a cluster of its own on
# 127.0.0.1 at a random port, exports MIRELO_TEST_PG for it, and stops and removes it when the
# script exits, whatever happens.
#
# The cluster is set up as a head office's server should be: connections over TCP log in with
# scram-sha-256 (a random password, in MIRELO_TEST_PG; the password never crosses the wire as
# text), and SSL is on with a certificate for 127.0.0.1 and localhost signed by a CA made for
# this cluster alone. MIRELO_TEST_PG_CA is that CA's certificate; MIRELO_TEST_PG_OTHER_CA one of
# another CA that did not sign it (for tests that a wrong CA is refused). The tests connect
# without SSL unless MIRELO_TEST_PG_SSL adds libpq's settings ("sslmode=verify-full
# sslrootcert=$MIRELO_TEST_PG_CA").
start_throwaway_pg() {
    pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    # In memory when there is room: the tests create and drop a database for nearly every test
    # function, and on a disk the files of each copy cost about twice as long. A bigger cluster
    # (the full-size benches) asks for the disk with PGROOT_PARENT.
    local pgtmp=${PGROOT_PARENT:-/tmp}
    if [ -z "${PGROOT_PARENT:-}" ] && [ -d /dev/shm ] \
        && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 1048576 ]; then
        pgtmp=/dev/shm
    fi
    pgroot=$(mktemp -d "$pgtmp/mirelo-pg.XXXXXX")
    chmod 755 "$pgroot"
    mkdir -p "$pgroot/data" "$pgroot/sock"
    local port=$(( 20000 + RANDOM % 20000 ))
    trap stop_throwaway_pg EXIT
    pguser=$( [ "$(id -u)" -eq 0 ] && echo postgres || id -un )
    local password
    password=$(openssl rand -hex 16)
    (umask 077 && printf '%s\n' "$password" >"$pgroot/pwfile")
    make_throwaway_certs "$pgroot/ssl"
    as_pg "$pgbin/initdb" -D "$pgroot/data" -U "$pguser" --auth-local=trust \
        --auth-host=scram-sha-256 --pwfile="$pgroot/pwfile" -E UTF8 --locale=C.UTF-8 >/dev/null
    rm -f "$pgroot/pwfile"
    as_pg "$pgbin/pg_ctl" -D "$pgroot/data" -l "$pgroot/log" -w \
        -o "-k $pgroot/sock -c listen_addresses=127.0.0.1 -p $port -c fsync=off -c full_page_writes=off -c password_encryption=scram-sha-256 -c ssl=on -c ssl_cert_file=$pgroot/ssl/server.crt -c ssl_key_file=$pgroot/ssl/server.key" \
        start >/dev/null
    export MIRELO_TEST_PG="host=127.0.0.1 port=$port user=$pguser password=$password"
    export MIRELO_TEST_PG_CA="$pgroot/ssl/ca.crt"
    export MIRELO_TEST_PG_OTHER_CA="$pgroot/ssl/other-ca.crt"
    echo "PostgreSQL test cluster on 127.0.0.1:$port"
}

# A CA, a server certificate it signs for 127.0.0.1 and localhost, and a second CA that signs
# nothing, all in `dir` (EC keys: made in milliseconds).
make_throwaway_certs() {
    local dir=$1
    mkdir -p "$dir"
    (
        cd "$dir"
        umask 077
        local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
        openssl req -x509 "${ec[@]}" -keyout ca.key -out ca.crt -days 2 \
            -subj "/CN=Mirelo throwaway CA" 2>/dev/null
        openssl req -x509 "${ec[@]}" -keyout other-ca.key -out other-ca.crt -days 2 \
            -subj "/CN=Mirelo other CA" 2>/dev/null
        openssl req "${ec[@]}" -keyout server.key -out server.csr -subj "/CN=localhost" 2>/dev/null
        printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial \
            -out server.crt -days 2 -extfile server.ext 2>/dev/null
        rm -f ca.key other-ca.key server.csr server.ext ca.srl
        chmod 644 ca.crt other-ca.crt server.crt
        chmod 600 server.key
    )
}

as_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres:postgres "$pgroot"
        (cd /tmp && runuser -u postgres -- "$@")
    else
        (cd /tmp && "$@")
    fi
}

stop_throwaway_pg() {
    as_pg "$pgbin/pg_ctl" -D "$pgroot/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$pgroot"
}
