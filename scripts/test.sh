#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the ordinary tests, then the core and
# command-line tests under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target
# of the file readers for 30 s. DROVELIN_QUICK_TESTS=1 leaves out the last two, the slow parts.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
if [[ "${DROVELIN_QUICK_TESTS:-}" == 1 ]]; then
  echo "DROVELIN_QUICK_TESTS=1: sanitizer tests and fuzzing left out"
  exit 0
fi
scripts/sanitizer-tests.sh
scripts/fuzz.sh 30
