#!/usr/bin/env bash
# Builds the core and command-line tests with GCC under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them; any report fails the test that made
# it. The desktop windows' tests are left to the ordinary build.
set -euo pipefail
cd "$(dirname "$0")/.."

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Line tables only and -O1: readable reports at a fraction of a full debug build's cost. The
# sanitizers' checks make GCC warn of uninitialised values inside the standard library's regex,
# which the ordinary build does not; those warnings are left out. drovelin-mpi is left to the
# ordinary build: OpenMPI keeps memory of plug-ins it has unloaded until the process ends, which
# LeakSanitizer would report, without a usable stack, for every MPI test.
cmake -S . -B build-asan -G Ninja --no-warn-unused-cli "${launcher[@]}" \
  -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all -Wno-maybe-uninitialized" \
  -DDROVELIN_BUILD_GUI=OFF -DDROVELIN_BUILD_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_MPI=ON \
  >/dev/null
cmake --build build-asan -- -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
# The physics validation runs millions of particle steps; the ordinary build runs it.
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE validation
