#!/usr/bin/env bash
# Plays many whole games between computer players through the game map and its turn driver with
# the corvtool of a build (normally the ASan+UBSan or the TSan build) and fails on any sanitizer
# report, a game that does not end or an anomaly that is a fault.
#
# Usage: scripts/soak.sh BUILD_DIR [GAMES] [SEED]
#   GAMES (default 1000) are split over two, three and four players and a mix of levels, one game
#   in four with the time limit on. The JSON of each run goes to BUILD_DIR/soak/.
set -euo pipefail
build=$1
games=${2:-1000}
seed=${3:-1}
tool="$build/tools/corvtool/corvtool"
[ -x "$tool" ] || { echo "soak: $tool is not built" >&2; exit 2; }
out="$build/soak"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1}

# players, levels, share of the games (in twelfths), time limit
runs=(
    "2 3,0 2 no"
    "2 4,1 1 yes"
    "2 2,2 1 no"
    "3 0,2,4 2 no"
    "3 1,3,4 1 yes"
    "4 0,1,2,4 3 no"
    "4 3,3,0,2 2 yes"
)
left=$games
status=0
start=$(date +%s)
for i in "${!runs[@]}"; do
    read -r players levels share limit <<<"${runs[$i]}"
    if [ "$i" -eq $((${#runs[@]} - 1)) ]; then n=$left; else n=$((games * share / 12)); fi
    [ "$n" -gt 0 ] || continue
    left=$((left - n))
    args=(selfplay --players "$players" --levels "$levels" --games "$n" --seed $((seed + i * 100000)))
    [ "$limit" = yes ] && args+=(--time-limit)
    json="$out/run$i.json"
    t0=$(date +%s)
    if ! "$tool" "${args[@]}" >"$json" 2>"$out/run$i.log"; then
        echo "soak: ${args[*]} FAILED (see $out/run$i.log)"; tail -40 "$out/run$i.log"; status=1; continue
    fi
    # Every anomaly (null move, cut path, refused shift, thread not started, endless game) is a
    # fault, except a null move of a level 0 or 1 player: those levels drop every walk longer than
    # their path limit, so on some boards they have no move at all (they are counted apart).
    faults=$(grep -o '"kind":"[^"]*"\(,"level":[0-9]*\)\?' "$json" | grep -v -c '"null move","level":[01]$' || true)
    weak=$(grep -o '"kind":"null move","level":[01],"count":[0-9]*' "$json" | awk -F: '{n += $NF} END {print n + 0}' || true)
    echo "soak: $players players, levels $levels, $n games$([ "$limit" = yes ] && echo ', time limit'):" \
        "$(( $(date +%s) - t0 )) s, faults: $faults, null moves of levels 0-1: $weak"
    [ "$faults" -eq 0 ] || status=1
done
echo "soak: $games games in $(( $(date +%s) - start )) s, $([ $status -eq 0 ] && echo clean || echo FAILED)"
exit $status
