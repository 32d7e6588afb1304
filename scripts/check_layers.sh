#!/usr/bin/env bash
# Fails (exit 1) when a source includes a header of a layer above its own.
#
# Usage: scripts/check_layers.sh LINK_FILE   (LINK_FILE: <build>/src_links.txt, written when CMake
# configures; the test style.layers passes it)
#
# A file's layer is its folder: lib6 never includes a header of src/, and a file of src/<Folder>/
# includes only headers of its own folder and of the folders whose libraries its library links
# (directly or through others), as the link file lists them per folder ("Game: Ai Board Model").
# So the link lines of the folders' CMakeLists.txt are the one statement of the layers; the build
# refuses a loop among them. Besides: no source file at the top of src/, and no two paths of the
# repository that differ only in case.
set -uo pipefail
links=${1:-}
if [ -z "$links" ] || [ ! -f "$links" ]; then
    echo "usage: check_layers.sh LINK_FILE (the src_links.txt of a configured build)" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
status=0
fail() {
    echo "check_layers: $1" >&2
    status=1
}

includes() { grep -HnoE '^#include "[^"]+"' "$@" 2>/dev/null | sed -E 's/#include "([^"]+)"/\1/'; }

# Names that differ only in case (file names without their extension, and folders) are one name
# on some file systems and two on others, and they read as one to a person.
names=$(git ls-files | awk -F/ '{ p = ""; for (i = 1; i < NF; i++) { p = p $i; print p; p = p "/" }
                                   f = $NF; sub(/\.[^.]*$/, "", f); print p f }' | sort -u)
while read -r dup; do
    [ -n "$dup" ] && fail "names differ only in case: $(grep -Fix "$dup" <<<"$names" | tr '\n' ' ')"
done < <(sort -f <<<"$names" | uniq -di)

for f in src/*; do
    [ -f "$f" ] && [ "$(basename "$f")" != CMakeLists.txt ] && fail "$f sits at the top of src/ (every file belongs to a folder's library)"
done

src_folders=" $(cd src && ls -d */ | tr -d / | tr '\n' ' ')"

# lib6 never includes a header of src/ (its include root is lib6/ only, but a relative path or a
# second include root would still reach one).
while IFS=: read -r file line inc; do
    case "$inc" in ../* | *src/*) fail "$file:$line includes $inc (lib6 must not reach the game)" ;; esac
    case "$src_folders" in *" ${inc%%/*} "*) [ "$inc" != "${inc%%/*}" ] && fail "$file:$line includes $inc (lib6 must not reach the game)" ;; esac
done < <(includes $(find lib6 -name '*.cpp' -o -name '*.h'))

for folder in $src_folders; do
    reached=$(grep -E "^$folder:" "$links" | cut -d: -f2)
    if ! grep -qE "^$folder:" "$links"; then
        fail "src/$folder has no library in $links (its CMakeLists.txt calls corv_src_library)"
        continue
    fi
    files=$(find "src/$folder" -name '*.cpp' -o -name '*.h')
    [ -z "$files" ] && continue
    while IFS=: read -r file line inc; do
        case "$inc" in ../*)
            fail "$file:$line includes $inc (a relative path past the folder)"
            continue
            ;;
        esac
        top=${inc%%/*}
        [ "$top" = "$inc" ] && continue # a header beside the file itself
        [ "$top" = "$folder" ] && continue
        case "$src_folders" in *" $top "*) ;; *) continue ;; esac # a lib6 header
        case " $reached " in
        *" $top "*) ;;
        *) fail "$file:$line includes $inc ($folder does not link $top: the include runs up the layers)" ;;
        esac
    done < <(includes $files)
done
[ $status -eq 0 ] && echo "check_layers: no upward include"
exit $status
