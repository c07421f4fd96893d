#!/usr/bin/env bash
# Builds the media service's suites with ThreadSanitizer into build-tsan/ and runs them. Exits non-zero
# when a suite fails or TSan reports a race, a lock taken out of order or a misused mutex (its report
# lands in build-tsan/tsan.*). ORRELIN_SEQUENCES sets how many randomised engine sequences run (the
# suite's own default when unset); TSAN_JOBS how many compile jobs (default 4).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-tsan"
jobs="${TSAN_JOBS:-4}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j"$jobs" --target media_tests

rm -f "$build"/tsan.*
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 exitcode=66 log_path=$build/tsan suppressions=$root/tests/tsan/suppressions.txt"
status=0
"$build/tests/media/media_tests" --gtest_brief=1 || status=$?
reports=("$build"/tsan.*)
if [ -e "${reports[0]}" ]; then
  grep -h -E '^(WARNING|SUMMARY): ThreadSanitizer' "${reports[@]}" | sort | uniq -c >&2
  echo "tsan: reports in ${reports[*]}" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "tsan: the media suites ran clean"
exit "$status"
