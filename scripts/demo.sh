#!/usr/bin/env bash
# The main job: builds Drovelin, generates the demo model when it is missing, and shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

cli=build/cli/drovelin-cli
model=demo/model/atm/DemoCanyon.ZDX
if [[ ! -f "$model" ]]; then
  echo "Generating the demo model: $model"
  "$cli" make-model "$model" --preset canyon
fi
"$cli" info "$model"
