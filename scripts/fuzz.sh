#!/usr/bin/env bash
# Fuzzes the file readers: builds the libFuzzer programs with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, writes their seed corpora with the project's own
# writers, and runs each program for SECONDS (default 60) on its seeds, on the inputs it found
# before (build-fuzz/corpus/) and on the regression corpus (fuzz/regressions/). Exits with 1 on
# any finding; the input that caused it is kept in build-fuzz/findings/TARGET/ and belongs, once
# the reader is mended, in fuzz/regressions/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-fuzz -G Ninja --no-warn-unused-cli "${launcher[@]}" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DDROVELIN_FUZZ=ON -DDROVELIN_BUILD_TESTS=OFF -DDROVELIN_BUILD_BENCH=OFF -DDROVELIN_BUILD_GUI=OFF \
  >/dev/null
cmake --build build-fuzz --target fuzz_targets -- -j"$(nproc)"

rm -rf build-fuzz/seeds build-fuzz/findings build-fuzz/logs
build-fuzz/fuzz/make_seed_corpus build-fuzz/seeds
mkdir -p build-fuzz/logs

# The bodies write every input to a file, and the writers flush their files to disk: on a
# memory file system that costs nothing. A program that stops at a finding leaves its files, so
# they go into a folder of this run's own.
scratch_base=${TMPDIR:-/tmp}
if [[ -d /dev/shm && -w /dev/shm ]]; then scratch_base=/dev/shm; fi
TMPDIR=$(mktemp -d "$scratch_base/drovelin-fuzz.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

failed=()
for program in build-fuzz/fuzz/fuzz_*; do
  target=${program##*/fuzz_}
  corpora=(build-fuzz/corpus/"$target" build-fuzz/seeds/"$target")
  if [[ -d fuzz/regressions/"$target" ]]; then corpora+=(fuzz/regressions/"$target"); fi
  mkdir -p build-fuzz/corpus/"$target" build-fuzz/findings/"$target"
  echo "Fuzzing $target for $seconds s"
  # One input may take at most 30 s and 2 GB: a reader that allocates more than its file can
  # describe shows up as a finding, not as a slow machine.
  if ! "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/findings/"$target"/ "${corpora[@]}" \
    >build-fuzz/logs/"$target".log 2>&1; then
    failed+=("$target")
    echo "  finding in $target: build-fuzz/findings/$target/ (log: build-fuzz/logs/$target.log)"
    grep -m 3 -E '^(==[0-9]+==ERROR|SUMMARY|terminate called|  what\(\))' \
      build-fuzz/logs/"$target".log | sed 's/^/    /' || true
  fi
done

if ((${#failed[@]})); then
  echo "Fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "Fuzzing found no faults."
