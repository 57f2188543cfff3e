#!/bin/sh
# Test setup of the barcode service: `start FOLDER PROGRAM` starts PROGRAM
# serve on a free loopback port with the test settings and writes the port to
# FOLDER/port; `stop FOLDER` stops it (CTest runs it also when tests fail).
# The server's standard error (its request log) is kept in FOLDER/log.
set -eu
folder=$2
case $1 in
start)
  rm -rf "$folder"
  mkdir -p "$folder"
  cat >"$folder/settings.ini" <<'SETTINGS'
# The service as the tests see it: small batches, many connections.
listen = 127.0.0.1:0
connections = 12000
most_batch_bytes = 1048576
log_requests = true
SETTINGS
  # Own session, no terminal, no inherited output: CTest does not wait for it.
  setsid "$3" serve --config "$folder/settings.ini" </dev/null >"$folder/out" 2>"$folder/log" &
  echo $! >"$folder/pid"
  for _ in $(seq 100); do
    port=$(sed -n 's|^Serving barcodes at http://127.0.0.1:\([0-9]*\)/$|\1|p' "$folder/out")
    if [ -n "$port" ]; then
      echo "$port" >"$folder/port"
      exit 0
    fi
    kill -0 "$(cat "$folder/pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "the barcode service did not start:" >&2
  cat "$folder/out" "$folder/log" >&2
  exit 1
  ;;
stop)
  if [ -f "$folder/pid" ]; then
    pid=$(cat "$folder/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || exit 0
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  ;;
esac
