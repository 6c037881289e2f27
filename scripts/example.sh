#!/usr/bin/env bash
# Installs what is needed, builds the modules and runs the example in octave-cli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
mkdir -p "$root/build"
bash "$root/scripts/build.sh" "$root/build" -DIONMOB_TESTS=OFF -DIONMOB_BENCH=OFF
cd "$root/examples"
octave-cli --norc --no-history --eval "addpath('$root/build/mex'); run_examples();"
