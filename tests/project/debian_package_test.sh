#!/usr/bin/env bash
# cpack -G DEB makes a Debian package of the build in a scratch folder; it must
# hold the programs, the library, its headers and package files, the font and
# the manual pages, and depend on the run-time libraries of the programs.
# Argument: the build folder.
set -euo pipefail

build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebrant-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
packages=("$scratch"/*.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || fail "cpack made no single .deb"
deb=${packages[0]}
[ "$(dpkg-deb --field "$deb" Package)" = zebrant ] || fail "the package is not named zebrant"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
expected=(./usr/bin/zebrant ./usr/include/zebrant/zebrant.hpp ./usr/include/zebrant/symbology/registry.hpp
  ./usr/lib/libzebrant.a ./usr/lib/cmake/Zebrant/ZebrantConfig.cmake ./usr/lib/pkgconfig/zebrant.pc
  ./usr/share/man/man1/zebrant.1)
if grep -q '^#define ZEBRANT_HAS_IMAGING 1' "$build/generated/zebrant/build_config.hpp"; then
  expected+=(./usr/share/zebrant/DejaVuSansMono.ttf)
fi
# Labrivo's window is a program of its own, which labrivo starts.
if grep -qxF ./usr/bin/labrivo <<<"$contents"; then
  expected+=(./usr/libexec/labrivo/labrivo-window)
fi
for file in "${expected[@]}"; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
grep -q 'libc6' <<<"$(dpkg-deb --field "$deb" Depends)" || fail "the package declares no run-time dependencies"
echo "Debian package: $(basename "$deb") holds programs, library, headers, font and manual pages"
