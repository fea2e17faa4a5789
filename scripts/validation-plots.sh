#!/usr/bin/env bash
# Remakes the validation figures of docs/method.md: runs the physics validation tests with their
# CSV output switched on and draws the figures into docs/validation/. Run it after any change of
# the step; it takes several minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's python3-matplotlib belongs to the system's interpreter.
python=/usr/bin/python3
if ! "$python" -c "import matplotlib" 2>/dev/null; then
  apt-get install -y --no-install-recommends python3-matplotlib
fi
bash scripts/build.sh >/dev/null
mkdir -p docs/validation
DROVELIN_VALIDATION_OUTPUT="$PWD/docs/validation" ctest --test-dir build -L validation --output-on-failure
"$python" scripts/validation_plots.py docs/validation
echo "Figures written to docs/validation/"
