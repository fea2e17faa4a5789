#!/usr/bin/env bash
# How fast each processor of this machine runs a chain of dependent additions right now, one
# addition per clock cycle: on a shared virtual machine the figure drops by a third or more while
# the other hardware thread of the same core is busy, and every benchmark of the particle step
# slows down with it. Run it before and after a benchmark; figures taken while it reads low are
# not comparable with figures taken while it reads high.
#
# Usage: scripts/core-speed.sh [ROUNDS]   (3 by default; about a second per processor and round)
set -euo pipefail
rounds="${1:-3}"
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "core-speed.sh: the number of rounds must be a positive whole number, not \"$rounds\"" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/probe.cpp" <<'EOF'
#include <chrono>
#include <cstdio>

int main() {
  constexpr long kAdditions = 1000000000;
  long sum = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (long n = 0; n < kAdditions; ++n) {
    // Keeps the sum in a register and the loop a chain of single additions.
    asm volatile("" : "+r"(sum));
    sum += 1;
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
  std::printf("%.2f", static_cast<double>(sum) / elapsed.count());
}
EOF
g++ -O2 -o "$work/probe" "$work/probe.cpp"

processors=$(nproc)
echo "dependent additions per ns, by processor (one a cycle, so about the clock in GHz)"
for ((round = 1; round <= rounds; ++round)); do
  line="round $round:"
  for ((cpu = 0; cpu < processors; ++cpu)); do
    line+=" cpu $cpu $(taskset -c "$cpu" "$work/probe")"
  done
  echo "$line"
done
