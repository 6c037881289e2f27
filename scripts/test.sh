#!/usr/bin/env bash
# Installs what the tests need and runs every suite: the C++ tests (standalone host)
# and the Octave scripts, in the optimised build and in the AddressSanitizer +
# UndefinedBehaviorSanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --tests
jobs=$(nproc)

echo "== optimised build"
bash "$root/scripts/build.sh" "$root/build-test"
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs" --timeout 900

echo "== sanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" -DIONMOB_SANITIZE=ON -DIONMOB_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --timeout 1800
echo "== all suites passed"
