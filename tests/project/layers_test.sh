#!/usr/bin/env bash
# The layers point down only. A file of a folder includes project headers only
# from the folders allowed below. The program folders (cli/, app/) and the
# Python module (python/) use the library through its public headers
# (cmake/public_headers.cmake), and a public header includes only public
# headers. Argument: the source folder.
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
# The HTTP layer stands beside the programs: it uses the library's public headers alone.
check http "core|writer|symbology|zebrant"
# The barcode service stands on the HTTP layer, the command line's option
# checks and the library's public headers.
check barcode_service "http|cli|core|writer|symbology|zebrant"

# Inside writer/ the layers point down too: the writers (the layout engine, its
# painters and every concrete writer) stand on the imaging, the decoder and the
# shared pieces, never the other way round.
low_includes_writer() {
  local line
  while IFS= read -r line; do
    echo "FAIL: the writers stand on this folder, not the other way round: $line" >&2
    status=1
  done < <(grep -rnE '^\s*#\s*include\s*"writer/([a-z_]*writer[a-z_]*|painter[a-z_]*)\.hpp"|^\s*#\s*include\s*"writer/vector/' \
    writer/imaging writer/decoder --include='*.hpp' --include='*.cpp' || true)
}
low_includes_writer

# folder: no loop among its files' includes, a header and its source counting
# as one unit (tsort names the units of a loop)
no_include_loops() {
  local folder=$1 file unit header loops
  loops=$(
    find "$folder" \( -name '*.hpp' -o -name '*.cpp' \) | sort | while IFS= read -r file; do
      unit=${file%.*}
      echo "$unit $unit"
      sed -nE 's/^\s*#\s*include\s*"([^"]+)".*/\1/p' "$file" | while IFS= read -r header; do
        [[ $header == "$folder"/* && -f $header && ${header%.*} != "$unit" ]] && echo "$unit ${header%.*}"
      done
    done | tsort 2>&1 >/dev/null | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' || true
  )
  if [ -n "$loops" ]; then
    echo "FAIL: these files of $folder/ include each other in a loop: $(echo $loops)" >&2
    status=1
  fi
}
for folder in core writer symbology cli app http barcode_service; do no_include_loops $folder; done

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
only_public $(find cli app python http barcode_service -name '*.hpp' -o -name '*.cpp')
only_public $(echo "$public" | grep -v '^zebrant/build_config' | sed 's|^zebrant/zebrant.hpp$|include/zebrant/zebrant.hpp|')
[ $status = 0 ] && echo "layers: core < writer < symbology < public headers < cli, app, python; in writer/, imaging and decoder < the writers; no include loops; http and barcode_service beside cli"
exit $status
