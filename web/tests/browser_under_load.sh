#!/usr/bin/env bash
# Runs the browser test RUNS times in a row (20 unless told) while every core is kept busy by
# one `yes > /dev/null` each, and stops at the first failure. The busy loops are started here
# and stopped here, whatever happens to the runs.
#
# Usage: web/tests/browser_under_load.sh BUILD_DIR [RUNS]
set -euo pipefail
if [[ $# -lt 1 || $# -gt 2 || $1 == --help ]]; then
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
fi
build=$1
runs=${2:-20}

loads=()
stop_loads() {
  if ((${#loads[@]})); then kill "${loads[@]}" 2>/dev/null || true; fi
}
trap stop_loads EXIT
for ((core = 0; core < $(nproc); ++core)); do
  yes > /dev/null &
  loads+=($!)
done
echo "${#loads[@]} busy loops running" >&2

for ((run = 1; run <= runs; ++run)); do
  start=$SECONDS
  if ! ctest --test-dir "$build" -R "^WebPageInBrowser$" --output-on-failure > "$build/browser-under-load.log" 2>&1 ||
     ! grep -q '100% tests passed' "$build/browser-under-load.log"; then
    cat "$build/browser-under-load.log"
    echo "run $run of $runs failed under load" >&2
    exit 1
  fi
  echo "run $run of $runs passed in $((SECONDS - start)) s" >&2
done
echo "the browser test passed $runs times in a row under load" >&2
