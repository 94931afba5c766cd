#!/usr/bin/env bash
# Sets up a results server on this machine and starts it on loopback:
#   scripts/results-server.sh          (make server) install what is missing, make a private
#                                      PostgreSQL cluster, migrate, start, print the address and
#                                      an admin token
#   scripts/results-server.sh stop     stop the server and its cluster
# PostgreSQL refuses to run as root: as root, the cluster and the server run as the system user
# teskarn-results (made when missing) in /var/lib/teskarn-results; as another user, as that user
# in ~/.local/share/teskarn-results. The database listens on a Unix socket in that folder only,
# and lets in only the user that owns it.
set -euo pipefail

command=${1:-start}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
port=${TESKARN_SERVER_PORT:-8080}
server_user=teskarn-results

if [ "$(id -u)" -eq 0 ]; then
  home=${TESKARN_SERVER_HOME:-/var/lib/teskarn-results}
  as_owner() { runuser -u "$server_user" -- "$@"; }
  db_user=$server_user
else
  home=${TESKARN_SERVER_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/teskarn-results}
  as_owner() { "$@"; }
  db_user=$(id -un)
fi
cluster=$home/cluster
socket=$home/socket
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
conninfo="host=$socket dbname=teskarn user=$db_user"

stop() {
  if [ -f "$home/server.pid" ]; then
    kill "$(cat "$home/server.pid")" 2>/dev/null || true
    rm -f "$home/server.pid"
  fi
  if [ -n "$pg_bin" ] && [ -f "$cluster/postmaster.pid" ]; then
    as_owner "$pg_bin/pg_ctl" -D "$cluster" -m fast -w stop >/dev/null
  fi
  echo "results server stopped"
}

if [ "$command" = stop ]; then
  stop
  exit 0
fi
if [ "$command" != start ]; then
  echo "usage: scripts/results-server.sh [start|stop]" >&2
  exit 2
fi

"$here/scripts/install-deps.sh" server
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
cmake -S "$here" -B "$here/$build" -G Ninja >/dev/null
cmake --build "$here/$build" --target teskarn-results-server -j "$(nproc)"
program=$here/$build/teskarn-results-server

if [ "$(id -u)" -eq 0 ] && ! id "$server_user" >/dev/null 2>&1; then
  useradd --system --home-dir "$home" --shell /usr/sbin/nologin "$server_user"
fi
mkdir -p "$home" "$socket"
if [ "$(id -u)" -eq 0 ]; then
  chown "$server_user:" "$home" "$socket"
  # The program is run by the system user: a copy it can read, outside root's folders.
  install -m 0755 "$program" "$home/teskarn-results-server"
  program=$home/teskarn-results-server
fi
chmod 0700 "$home" "$socket"

if [ ! -f "$cluster/PG_VERSION" ]; then
  as_owner "$pg_bin/initdb" -D "$cluster" -U "$db_user" -A peer -E UTF8 --locale=C.UTF-8 >/dev/null
fi
if ! as_owner "$pg_bin/pg_ctl" -D "$cluster" status >/dev/null 2>&1; then
  as_owner "$pg_bin/pg_ctl" -D "$cluster" -l "$home/postgresql.log" -w \
    -o "-k $socket -c listen_addresses=''" start >/dev/null
fi
if ! as_owner "$pg_bin/psql" -h "$socket" -d postgres -tAc \
     "SELECT 1 FROM pg_database WHERE datname = 'teskarn'" | grep -q 1; then
  as_owner "$pg_bin/createdb" -h "$socket" teskarn
fi
as_owner env TESKARN_DATABASE="$conninfo" "$program" migrate
token=$(as_owner env TESKARN_DATABASE="$conninfo" "$program" token add --admin | tail -n 1)

if [ -f "$home/server.pid" ] && kill -0 "$(cat "$home/server.pid")" 2>/dev/null; then
  kill "$(cat "$home/server.pid")"
  sleep 1
fi
rm -f "$home/server.pid"
# The server's own process id goes into server.pid (not that of runuser around it).
as_owner sh -c 'echo $$ >"$1/server.pid"; shift; exec env "$@"' sh "$home" \
  TESKARN_DATABASE="$conninfo" "$program" serve --plain-http --listen 127.0.0.1 --port "$port" \
  >"$home/server.log" 2>&1 </dev/null &
for _ in $(seq 1 50); do
  grep -q "listening on" "$home/server.log" 2>/dev/null && break
  sleep 0.2
done
if ! grep -q "listening on" "$home/server.log"; then
  echo "the results server did not start:" >&2
  cat "$home/server.log" >&2
  exit 1
fi
echo "TESKARN Bench results server: http://127.0.0.1:$port/"
echo "admin token (shown once; reading pages from a network needs it): $token"
echo "a machine's token:  $program token add --machine NAME  (with TESKARN_DATABASE=\"$conninfo\")"
echo "stop it with:       scripts/results-server.sh stop"
