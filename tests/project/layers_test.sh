#!/usr/bin/env bash
# The layers point down only. A file of a folder includes project headers only
# from the folders allowed below; the program folders (cli/, app/) may use all
# of the library. Argument: the source folder.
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
[ $status = 0 ] && echo "layers: core < writer < symbology"
exit $status
