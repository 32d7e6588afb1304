#!/usr/bin/env bash
# Starts the most complete program of a build on its data set (<build>/run, written by the data
# generator). The game keeps the player's files in the player's own directory
# (${XDG_DATA_HOME:-~/.local/share}/corvellan), so a clean build or another build kind finds the
# saved games, highscores and riddle progress of the previous one.
set -euo pipefail
build=$(cd "$1" && pwd)
run="$build/run"
if [ ! -d "$run/data" ]; then
    echo "run: no data set in $run (the build generates it)" >&2
    exit 1
fi
cd "$run"
# The programs find each other beside the running executable.
for p in corvellan cinebox starter; do
    src=$(find "$build" -maxdepth 3 -type f -name "$p" -perm -u+x | head -1)
    [ -n "$src" ] && ln -sf "$src" "$run/$p"
done
if [ -x "$run/corvellan" ]; then
    exec "$run/corvellan" --data "$run" "${@:2}"
fi
echo "run: the game program itself is not built yet; the most complete program is the video player."
echo "run: playing the closing films of the game (Escape skips a film, P pauses)."
exec "$run/cinebox" --windowed 2 'data\video\Extro.mpg' 'data\video\Credits.mpg'
