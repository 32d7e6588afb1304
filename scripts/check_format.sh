#!/usr/bin/env bash
# Fails (exit 1) when a C++ source differs from clang-format's output with the repository's
# .clang-format, listing the files; `make format` rewrites them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
fmt=${CLANG_FORMAT:-clang-format}
command -v "$fmt" >/dev/null || { echo "check_format: $fmt not found" >&2; exit 1; }
bad=()
while IFS= read -r -d '' f; do
    if ! "$fmt" --style=file "$f" | cmp -s - "$f"; then bad+=("$f"); fi
done < <(find lib6 src programs tests bench fuzz tools starter cinebox \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ ${#bad[@]} -gt 0 ]; then
    echo "check_format: ${#bad[@]} file(s) differ from clang-format (run 'make format'):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "check_format: all sources formatted"
