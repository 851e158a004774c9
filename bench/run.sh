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
