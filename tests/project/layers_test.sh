#!/usr/bin/env bash
# The layers point down only. A file of a folder includes project headers only
# from the folders allowed below. The program folders (cli/, app/) use the
# library through its public headers (cmake/public_headers.cmake), and a
# public header includes only public headers. Argument: the source folder.
set -euo pipefail
cd "$1"

status=0
# folder: the folders it may include from, besides itself
check() {
  local folder=$1 allowed=$2 line
  while IFS= read -r line; do
    echo "FAIL: $folder/ must not include this: $line" >&2
    status=1
  done < <(grep -rnE '^\s*#\s*include\s*"[a-z_]+/' "$folder" --include='*.hpp' --include='*.cpp' --include='*.in' |
    grep -vE "#\s*include\s*\"($folder|$allowed)/" || true)
}
check core "zebrant"
check writer "core|zebrant"
check symbology "writer|core|zebrant"

# The public headers, one a line, and the generated and umbrella headers.
public=$(sed -n '/^set(ZEBRANT_PUBLIC_HEADERS/,/^)/p' cmake/public_headers.cmake | grep -oE '[a-z0-9_/]+\.hpp')
public=$(printf '%s\n' $public zebrant/build_config.hpp zebrant/zebrant.hpp)
# files...: each library header they include must be public
only_public() {
  local line header
  while IFS= read -r line; do
    header=$(echo "$line" | sed -E 's/.*#\s*include\s*"([^"]+)".*/\1/')
    grep -qxF "$header" <<<"$public" && continue
    echo "FAIL: this includes the library's internal $header (only the headers of cmake/public_headers.cmake are for programs; name it there if it is meant to be public): $line" >&2
    status=1
  done < <(grep -nE '^\s*#\s*include\s*"(core|writer|symbology|zebrant)/' "$@" /dev/null || true)
}
only_public $(find cli app -name '*.hpp' -o -name '*.cpp')
only_public $(echo "$public" | grep -v '^zebrant/build_config' | sed 's|^zebrant/zebrant.hpp$|include/zebrant/zebrant.hpp|')
[ $status = 0 ] && echo "layers: core < writer < symbology < public headers < cli, app"
exit $status
