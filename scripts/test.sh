#!/usr/bin/env bash
# Runs every test: the C++ units and black-box tests (CTest), the page's logic
# (node's test runner) and the end-to-end flows in Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
echo "== C++ tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1

if compgen -G "web/src/**/*.test.js" >/dev/null || ls web/src/*/*.test.js >/dev/null 2>&1; then
  echo "== page logic tests"
  node --test $(find web/src -name '*.test.js' | sort) || status=1
fi

if ls tests/e2e/*.test.mjs >/dev/null 2>&1; then
  echo "== end-to-end tests in Chromium"
  node --test --test-concurrency=1 tests/e2e/*.test.mjs || status=1
fi
exit $status
