#!/usr/bin/env bash
# Runs the benchmarks against the built program and prints each goal with its
# measured figure and ratio. Scratch files go under the build folder, on the
# same disk as the data they stand in for, and are removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${BUILD:-build}"
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac

scratch="$(mktemp -d "$BUILD/bench-scratch.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

echo "== store: durable puts against SQLite, opening and querying 200,000 invoices"
"$BUILD/bench/store_bench" "$scratch/store" "${STORE_BENCH_SLICES:-12}"

echo "== HTTP: /api/doc under wrk, and one write reaching 200 event streams"
node bench/http_bench.mjs

echo "== page: bill calculation"
node bench/calc_bench.mjs

echo "== page: load to a usable screen with 20,000 products"
node bench/page_load.mjs

echo "== page: search keystrokes and scans with 20,000 products"
node bench/billing_speed.mjs

echo "== page: F9 to \"Bill saved\""
node bench/save_speed.mjs
