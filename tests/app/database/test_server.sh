#!/usr/bin/env bash
# The private PostgreSQL server of the numbers database tests.
#
#   test_server.sh start DIR   a new cluster in DIR, listening only on a Unix
#                              socket in DIR (no TCP port); a server left
#                              running in DIR by an earlier run is stopped first
#   test_server.sh stop DIR    stops it and removes DIR
#   test_server.sh pause DIR   stops it as an administrator would (fast
#                              shutdown), keeping its data
#   test_server.sh resume DIR  starts it again
#   test_server.sh crash DIR   stops it as a crash would (immediate: no
#                              shutdown checkpoint, WAL not yet written is
#                              lost), keeping its data for the next resume
#
# The server runs as an unprivileged user: "postgres" when this runs as root
# (as CI does), else the calling user. Roles made for the tests:
#   postgres           superuser, trusted on the socket
#   labrivo_reader     may log in, trusted; is granted only reading
#   labrivo_password   must give the password "right-password" (scram-sha-256)
set -euo pipefail

action=${1:?start or stop}
dir=${2:?the server folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL's server is not installed (package postgresql): the numbers database tests need it." >&2
  exit 1
fi

as_server_user=()
if [ "$(id -u)" -eq 0 ]; then as_server_user=(runuser -u postgres --); fi

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_server_user[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    # pg_ctl gives up when the data folder is half gone: end the server by its pid.
    pid=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -QUIT "$pid" 2>/dev/null || true; fi
  fi
  rm -rf "$dir"
}

server_start() {
  # A crashed server (crash) loses what its processes held, not what the
  # operating system holds, so fsync stays off for speed even there; the
  # benchmark turns it on.
  "${as_server_user[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -k $dir -c fsync=${LABRIVO_TEST_SERVER_FSYNC:-off} -c max_connections=60" \
    start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
}

case "$action" in
  stop)
    stop
    ;;
  pause)
    "${as_server_user[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  resume)
    server_start
    ;;
  crash)
    "${as_server_user[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
  start)
    stop
    mkdir -p "$dir"
    [ ${#as_server_user[@]} -eq 0 ] || chown postgres: "$dir"
    chmod 755 "$dir"
    "${as_server_user[@]}" "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C --no-sync \
      >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    # The password role first: pg_hba.conf is read top down.
    { echo "local all labrivo_password scram-sha-256"; echo "local all all trust"; } >"$dir/data/pg_hba.conf"
    server_start
    psql -X -q -v ON_ERROR_STOP=1 -h "$dir" -U postgres -d postgres <<'SQL'
CREATE ROLE labrivo_reader LOGIN;
CREATE ROLE labrivo_password LOGIN PASSWORD 'right-password';
SQL
    ;;
  *)
    echo "test_server.sh: start or stop, not '$action'" >&2
    exit 2
    ;;
esac
