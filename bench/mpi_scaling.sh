#!/usr/bin/env bash
# Parallel efficiency of drovelin-mpi: the same run of the canyon demo model (a sensor above its
# street, two output intervals, 2,000,000 particles unless PARTICLES says otherwise) on 1 and on
# 2 ranks of one thread each (and, for comparison, on 1 rank of 2 threads), REPEATS times in
# turn. Prints per run the wall time and what drovelin-mpi reports of its exchanges, then the
# best times, the efficiency t1 / (2 t2) and the bytes each rank other than 0 sent per interval
# and per arrival. Run it on an otherwise idle machine with 2 cores; it takes some minutes.
#
# Usage: bench/mpi_scaling.sh [BUILD_DIR] [PARTICLES] [REPEATS]
set -euo pipefail
build=$(realpath "${1:-build}")
particles=${2:-2000000}
repeats=${3:-2}
cli="$build/cli/drovelin-cli"
mpi="$build/mpi/drovelin-mpi"
mpirun_options=(--oversubscribe --bind-to none)
[[ $(id -u) == 0 ]] && mpirun_options+=(--allow-run-as-root)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" make-model "$work/model/atm/DemoCanyon.ZDX" --preset canyon >/dev/null
"$cli" new "$work/model/atm/DemoCanyon.ZDX" -o "$work/model/canyon" --particles "$particles" \
  --box 61 63 33 35 6 8 >/dev/null

# run RANKS THREADS: one run; prints "seconds bytes arrivals". The outputs of the run before go first,
# as a run adds to the particle lists it finds.
run() {
  local outputs="$work/model/trajectory"
  rm -rf "$outputs"
  local start end
  start=$(date +%s.%N)
  if ! mpirun "${mpirun_options[@]}" -np "$1" "$mpi" run "$work/model/canyon.tra" --seed 1 \
    --threads "$2" >"$work/out.txt" 2>"$work/err.txt"; then
    cat "$work/err.txt" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  local bytes arrivals
  bytes=$(sed -n 's/^mpi statistics: [0-9]* ranks, \([0-9]*\) bytes sent.*/\1/p' "$work/err.txt")
  arrivals=$(tr -d '\r' <"$outputs/logFile.log" | sed -n 's/^Total amount of particles through emitter: //p' |
    tail -n 1)
  echo "$(echo "$end - $start" | bc -l) $bytes $arrivals"
  echo "  $1 rank(s) of $2 thread(s): $(tail -n 2 "$work/err.txt" | tr "\n" " ")" >&2
}

echo "drovelin-mpi scaling: $particles particles, 1 thread per rank, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
best1=""
best2=""
for ((n = 1; n <= repeats; ++n)); do
  read -r t1 _ arrivals < <(run 1 1)
  read -r t2 bytes _ < <(run 2 1)
  # What the machine gives two threads of one process at the moment: a second core taken by
  # other work shows here as well as in the ranks' efficiency.
  read -r threads _ < <(run 1 2)
  printf 'repeat %d: 1 rank %.2f s, 2 ranks %.2f s, efficiency %.1f %% (1 rank of 2 threads %.2f s)\n' \
    "$n" "$t1" "$t2" "$(echo "100 * $t1 / (2 * $t2)" | bc -l)" "$threads"
  [[ -z $best1 || $(echo "$t1 < $best1" | bc) == 1 ]] && best1=$t1
  [[ -z $best2 || $(echo "$t2 < $best2" | bc) == 1 ]] && best2=$t2
done
intervals=2
printf 'best: 1 rank %.2f s, 2 ranks %.2f s, efficiency %.1f %%\n' "$best1" "$best2" \
  "$(echo "100 * $best1 / (2 * $best2)" | bc -l)"
printf 'arrivals %d; rank 1 sent %d bytes per interval, %.1f bytes per arrival it traced (about half of them)\n' \
  "$arrivals" "$bytes" "$(echo "2 * $bytes * $intervals / $arrivals" | bc -l)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
