#!/usr/bin/env bash
# The numbers database's cost per page (reserve the page's range, mark it
# saved) on a private local PostgreSQL server with fsync on, as a real one
# runs: Google Benchmark's medians and spread over repeated runs.
#
#   bench/numbers_database.sh [REPETITIONS]      (default 10)
#
# BUILD (default build) names the build folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$root/build}
repetitions=${1:-10}
server=/tmp/labrivo-bench-pg-$$
trap '"$root/tests/app/database/test_server.sh" stop "$server"' EXIT
LABRIVO_TEST_SERVER_FSYNC=on "$root/tests/app/database/test_server.sh" start "$server"
psql -X -q -h "$server" -U postgres -d postgres -c "CREATE DATABASE bench"
export LABRIVO_DATABASE="host=$server dbname=bench user=postgres"
"$build/app/labrivo" --init-database
"$build/bench/labrivo_database_bench" --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true
