#!/usr/bin/env bash
# Fails (exit 1) when a source includes a header of a layer above its own. Layers, lowest first:
#   lib6              the base library (never a game header)
#   board             the top of src/ that corv_board builds, and src/Ai
#   game              the rest of the top of src/ (game map, turn driver, presentation)
#   Isoengine, Gui    src/Isoengine, src/Gui (Gui includes no game header at all)
#   screens           src/Menu and every other directory of src/, and main
# The link side (game logic never links the media layer) is checked when CMake configures.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
board_top="Basemap.h MapField.h GraphInput.h SaveGame.h PlayerConfig.h"
game_top=$(cd src && ls *.h | tr '\n' ' ')
status=0
fail() { echo "check_layers: $1" >&2; status=1; }

includes() { grep -HnoE '^#include "[^"]+"' "$@" 2>/dev/null | sed -E 's/#include "([^"]+)"/\1/'; }

# lib6 never includes a header of src/ (its include root is lib6/ only, but a relative path
# would still reach one).
while IFS=: read -r file line inc; do
    case "$inc" in ../*|*src/*) fail "$file:$line includes $inc (lib6 must not reach the game)";; esac
done < <(includes $(find lib6 -name '*.cpp' -o -name '*.h'))

is_top() { local h=$1; for t in $2; do [ "$h" = "$t" ] && return 0; done; return 1; }
sub_of() { case "$1" in */*) echo "${1%%/*}";; *) echo "";; esac; }

check_dir() { # files, allowed-top-headers, forbidden-subdirs, label
    local files=$1 allowed=$2 forbidden=$3 label=$4
    [ -z "$files" ] && return 0
    while IFS=: read -r file line inc; do
        local sub; sub=$(sub_of "$inc")
        if [ -z "$sub" ]; then
            # a header next to the file itself is fine; a top-of-src header must be allowed
            [ -f "$(dirname "$file")/$inc" ] && [ "$(dirname "$file")" != "src" ] && continue
            if [ -f "src/$inc" ] && ! is_top "$inc" "$allowed"; then fail "$file:$line includes $inc ($label)"; fi
        else
            for f in $forbidden; do [ "$sub" = "$f" ] && fail "$file:$line includes $inc ($label)"; done
        fi
    done < <(includes $files)
}

board_files=$(for h in $board_top; do b=${h%.h}; ls src/$b.h src/$b.cpp 2>/dev/null; done; ls src/BasemapDump.cpp src/Ai/*.{h,cpp} 2>/dev/null)
check_dir "$board_files" "$board_top" "Isoengine Gui Menu App Puzzle Screen" "board and computer opponent stay below the game map"
game_files=$(ls src/*.h src/*.cpp | grep -vE "src/main\.cpp$" | while read -r f; do b=$(basename "$f"); is_top "${b%.*}.h" "$board_top" || [ "$b" = BasemapDump.cpp ] || echo "$f"; done)
others=$(cd src && ls -d */ | tr -d / | grep -v '^Ai$' | tr '\n' ' ')
check_dir "$game_files" "$game_top" "$others" "the game map stays below the subsystem directories"
[ -d src/Isoengine ] && check_dir "$(find src/Isoengine -name '*.cpp' -o -name '*.h')" "$game_top" "$(echo "$others" | tr ' ' '\n' | grep -v '^Isoengine$' | tr '\n' ' ')" "Isoengine is below the screens"
[ -d src/Gui ] && check_dir "$(find src/Gui -name '*.cpp' -o -name '*.h')" "" "$(echo "Ai $others" | tr ' ' '\n' | grep -v '^Gui$' | tr '\n' ' ')" "Gui includes no game header"
[ $status -eq 0 ] && echo "check_layers: no upward include"
exit $status
