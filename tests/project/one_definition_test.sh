#!/usr/bin/env bash
# Every function and variable of the project is defined once in every program:
# no source is compiled twice into one program (say against another build
# configuration, with link order deciding which copy is used), and no two of
# the project's archives on one link line hold the same object. Reads the link
# command of every program in the build folder (Ninja or Makefiles) and lists,
# for each object and archive member of the build that it links, the strong
# definitions it holds (nm); a name defined by two of them fails.
# Argument: the build folder.
set -euo pipefail

build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebrant-odr-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Prints "folder<TAB>command" for the link command of every program: the
# folder the command runs in, against which its relative paths are read.
link_commands() {
  if [ -f "$build/build.ninja" ]; then
    local output
    grep -oE '^build [^:]+: CXX_EXECUTABLE_LINKER' "$build/build.ninja" | sed -E 's/^build ([^ :]+).*/\1/' |
      while IFS= read -r output; do
        printf '%s\t%s\n' "$build" "$(ninja -C "$build" -t commands "$output" | tail -n 1)"
      done
  else
    local link
    find "$build" -path '*/CMakeFiles/*.dir/link.txt' | while IFS= read -r link; do
      grep -q -- ' -o ' "$link" || continue  # archives are made with ar
      printf '%s\t%s\n' "${link%%/CMakeFiles/*}" "$(tr '\n' ' ' <"$link")"
    done
  fi
}

# The strong external definitions of a file of the build, one "symbol<TAB>member" a line.
definitions() {
  nm -A -P --defined-only --extern-only "$1" 2>/dev/null |
    awk '$3 ~ /^[TDBRGSi]$/ { member = $1; sub(/:$/, "", member); print $2 "\t" member }'
}

status=0
programs=0
while IFS=$'\t' read -r folder command; do
  [ -n "$command" ] || continue
  program=$(echo "$command" | grep -oE -- ' -o [^ ]+' | head -n 1 | cut -c5-)
  programs=$((programs + 1))
  : >"$scratch/defined"
  for word in $command; do
    case $word in *.o | *.a) ;; *) continue ;; esac
    case $word in /*) path=$word ;; *) path=$folder/$word ;; esac
    case $path in "$build"/*) ;; *) continue ;; esac  # the system's archives are not ours
    [ -f "$path" ] || continue
    definitions "$path" >>"$scratch/defined"
  done
  duplicates=$(sort -u "$scratch/defined" | awk -F'\t' '{ seen[$1] = seen[$1] "\n    " $2; count[$1]++ }
    END { for (name in count) if (count[name] > 1) print name seen[name] }')
  if [ -n "$duplicates" ]; then
    echo "FAIL: $program defines these more than once:" >&2
    echo "$duplicates" | c++filt >&2
    status=1
  fi
done < <(link_commands)

[ "$programs" -gt 0 ] || { echo "FAIL: no program's link command was found in $build" >&2; exit 1; }
[ $status = 0 ] && echo "one definition: each of $programs programs defines every name once"
exit $status
