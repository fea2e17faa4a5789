#!/usr/bin/env bash
# Counts what one particle sub-step costs the processor, on one thread, on the canyon demo model
# and on the flat model of bench_particle_step: instructions, first-level data cache read
# misses, read misses of a second-level cache of L2_CACHE (size,associativity,line; default a
# 1 MiB, 16-way cache) and mispredicted branches, per sub-step, with the functions that take
# most of them.
#
# The counts come from a simulation of the processor (valgrind's callgrind), not from the clock,
# so they come out the same on every run: on a shared machine whose speed drifts by a third from
# minute to minute they show a change of a few per cent that no timing can. They are a model,
# though: no out-of-order overlap, no hardware prefetching, a simple branch predictor. Check a
# change that looks good here with bench_particle_step before believing it.
#
# Usage: scripts/profile-step.sh [canyon|flat ...]   (both by default; about a minute each)
set -euo pipefail
cd "$(dirname "$0")/.."
scenes=("$@")
((${#scenes[@]})) || scenes=(canyon flat)
for scene in "${scenes[@]}"; do
  if [[ "$scene" != canyon && "$scene" != flat ]]; then
    echo "profile-step.sh: unknown model \"$scene\"; the step benchmark has canyon and flat" >&2
    exit 2
  fi
done
if ! command -v valgrind >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends valgrind >/dev/null
fi
bash scripts/build.sh >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for scene in "${scenes[@]}"; do
  # Only the timed tracing counts, not the making of the model or the particles' release.
  OMP_NUM_THREADS=1 valgrind --tool=callgrind --cache-sim=yes --branch-sim=yes \
    --LL="${L2_CACHE:-1048576,16,64}" --toggle-collect='*Scene::traceOnce*' \
    --callgrind-out-file="$work/$scene.out" build/bench/bench_particle_step \
    --benchmark_filter="particleSubStep/$scene/threads:1/" --benchmark_format=json \
    >"$work/$scene.json" 2>"$work/$scene.log" || {
    cat "$work/$scene.log" >&2
    echo "profile-step.sh: the $scene benchmark failed under callgrind (its output is above)" >&2
    exit 1
  }
  /usr/bin/python3 scripts/profile_step_counts.py "$scene" "$work/$scene.json" "$work/$scene.out"
done
