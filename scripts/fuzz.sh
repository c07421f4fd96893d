#!/usr/bin/env bash
# Builds every target named fuzz_* with clang, ASan and UBSan into build-fuzz/ and runs each for the given
# seconds (default 30), leak detection on. Exits non-zero when a target crashes, hangs (one input runs over
# 10 s), leaks or hits undefined behaviour (the input that did it lands in build-fuzz/artifacts/<target>/),
# or when there is no target.
# Seeds in tests/<suite>/corpus/<target>/ start a target's corpus; FUZZ_MAX_LEN sets the largest input
# (default 65536).
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
max_len="${FUZZ_MAX_LEN:-65536}"

cmake -S "$root" -B "$build" -G Ninja -DORRELIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): phony$/\1/p' | sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz: no fuzz_* targets found" >&2
  exit 1
fi
cmake --build "$build" -j2 --target "${targets[@]}"

failed=()
for target in "${targets[@]}"; do
  exe="$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)"
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  # Seeds kept beside a target's tests, in tests/<suite>/corpus/<target>/, start its corpus.
  seeds=()
  for dir in "$root"/tests/*/corpus/"$target"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  echo "fuzz: $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$exe" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" 2>"$build/$target.log"; then
    tail -n 40 "$build/$target.log" >&2
    failed+=("$target")
  fi
  grep -E '^#[0-9]+' "$build/$target.log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$build/$target.log" || true
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} target(s) ran clean"
