#!/usr/bin/env bash
# Runs every fuzz target of a clang/libFuzzer build for SECONDS each (default 5).
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS]
# Seeds come from fuzz/corpus/<name>; the working corpus and any crash go to BUILD_DIR/fuzz/run/<name>.
set -euo pipefail
build=$1
secs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
targets=("$build"/fuzz/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets yet"
    exit 0
fi
status=0
for t in "${targets[@]}"; do
    name=$(basename "$t"); name=${name#fuzz_}
    work="$build/fuzz/run/$name"
    mkdir -p "$work/corpus" "$work/artifacts"
    seeds=()
    [ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
    dict=()
    [ -f "$root/fuzz/dict/$name.dict" ] && dict+=("-dict=$root/fuzz/dict/$name.dict")
    log="$work/last.log"
    if ASAN_OPTIONS=detect_leaks=1 "$t" -max_total_time="$secs" -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "${dict[@]}" "$work/corpus" "${seeds[@]}" >"$log" 2>&1; then
        runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
        echo "fuzz: $name ok, ${runs:-?} executions in ${secs}s"
    else
        echo "fuzz: $name FAILED (see $log)"; tail -40 "$log"; status=1
    fi
done
exit $status
