#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds a small program of
# another project against it, once through the CMake package and once through
# pkg-config; each program writes an SVG barcode that zbarimg must read
# (rsvg-convert draws it). Also checks what else the tree holds: the font, the
# manual pages, the headers.
# Arguments: the build folder, the C++ compiler, extra compiler and linker flags.
set -euo pipefail

build=$1
compiler=$2
extra_flags=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebrant-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "cmake --install"; }

libdir=$(sed -n 's/^libdir=\${prefix}\///p' "$build/zebrant.pc")
for file in include/zebrant/zebrant.hpp include/zebrant/build_config.hpp include/zebrant/core/utf8.hpp \
  include/zebrant/symbology/registry.hpp include/zebrant/writer/svg_writer.hpp \
  "$libdir/libzebrant.a" "$libdir/cmake/Zebrant/ZebrantConfig.cmake" "$libdir/pkgconfig/zebrant.pc" \
  share/man/man1/zebrant.1; do
  [ -f "$prefix/$file" ] || fail "the installed tree has no $file"
done
if [ -f "$prefix/bin/labrivo" ]; then
  [ -f "$prefix/share/man/man1/labrivo.1" ] || fail "the installed tree has labrivo but not its manual page"
  # The window is a program of its own in the tree's libexec folder, which
  # labrivo must find from where it was installed.
  window=$(find "$prefix" -path '*/libexec/labrivo/labrivo-window' -type f)
  [ -n "$window" ] || fail "the installed tree has labrivo but not libexec/labrivo/labrivo-window"
  mkdir "$scratch/window-run"
  (cd "$scratch/window-run" && exec env QT_QPA_PLATFORM=offscreen HOME="$scratch/window-run" \
    "$prefix/bin/labrivo" >/dev/null 2>&1) &
  started=$!
  became=
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$started/exe" 2>/dev/null)" = "$(readlink -f "$window")" ] && { became=yes; break; }
    sleep 0.1
  done
  kill -KILL "$started" 2>/dev/null || true
  wait "$started" 2>/dev/null || true
  [ -n "$became" ] || fail "the installed labrivo did not start its window program $window"
fi
if grep -q '^#define ZEBRANT_HAS_IMAGING 1' "$prefix/include/zebrant/build_config.hpp"; then
  [ -f "$prefix/share/zebrant/DejaVuSansMono.ttf" ] || fail "the installed tree has no font"
fi

launcher=()
command -v ccache >/dev/null && launcher=(ccache)

# Reads the SVG file $1 (drawn at 300 dpi) and expects the code $2.
expect_scan() {
  rsvg-convert --dpi-x 300 --dpi-y 300 --background-color white "$1" -o "$1.png" || fail "rsvg-convert $1"
  local read
  read=$(zbarimg --quiet --raw "$1.png") || fail "zbarimg read nothing in $1"
  [ "$read" = "$2" ] || fail "zbarimg read '$read' in $1, not '$2'"
}

# Through the CMake package.
cmake_launcher=()
[ ${#launcher[@]} -gt 0 ] && cmake_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$here/consumer" -B "$scratch/consumer-build" "${generator[@]}" "${cmake_launcher[@]}" \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$extra_flags" -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >"$scratch/cmake.log" 2>&1 ||
  { cat "$scratch/cmake.log" >&2; fail "configuring the consumer with find_package(Zebrant CONFIG)"; }
cmake --build "$scratch/consumer-build" >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log" >&2; fail "building the consumer through the CMake package"; }
saved=$("$scratch/consumer-build/consumer" "Herbarium-417" "$scratch/through-cmake")
[ "$saved" = "$scratch/through-cmake.svg" ] || fail "the CMake consumer saved '$saved'"
expect_scan "$saved" "Herbarium-417"

# Through pkg-config.
flags=$(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags --libs zebrant) ||
  fail "pkg-config does not know zebrant"

# Only the public headers are installed, and each compiles from the installed
# tree alone: none includes a header that was left out. The raster and vector
# writers' headers are there only for the builds that have them.
[ ! -e "$prefix/include/zebrant/writer/imaging/codecs.hpp" ] || fail "an internal header was installed"
{
  echo '#include "zebrant/build_config.hpp"'
  (cd "$prefix/include/zebrant" && find . -name '*.hpp' | sed 's|^\./||' | sort) | while IFS= read -r header; do
    case $header in
      writer/image_writer.hpp) echo "#if ZEBRANT_HAS_IMAGING" ;;
      writer/vector/*) echo "#if ZEBRANT_HAS_VECTOR" ;;
      *) echo "#if 1" ;;
    esac
    echo "#include \"$header\""
    echo "#endif"
  done
} >"$scratch/every_header.cpp"
# shellcheck disable=SC2086  # the flags are words
"$compiler" -std=c++20 -fsyntax-only $(PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" pkg-config --cflags zebrant) \
  "$scratch/every_header.cpp" || fail "the installed headers do not compile on their own"
# shellcheck disable=SC2086  # the flags are words
"${launcher[@]}" "$compiler" -std=c++20 $extra_flags "$here/consumer/main.cpp" -o "$scratch/consumer-pc" $flags ||
  fail "building the consumer with pkg-config's flags: $flags"
saved=$("$scratch/consumer-pc" "Pkg-Config 2" "$scratch/through-pkg-config")
expect_scan "$saved" "Pkg-Config 2"

# The installed program, and the complete program it hands PDF output to.
if [ -x "$prefix/bin/zebrant" ]; then
  "$prefix/bin/zebrant" create -b code128 "Installed 3" "$scratch/installed" >/dev/null ||
    fail "the installed zebrant does not make an SVG"
  expect_scan "$scratch/installed.svg" "Installed 3"
  if grep -q '^#define ZEBRANT_HAS_VECTOR 1' "$prefix/include/zebrant/build_config.hpp"; then
    "$prefix/bin/zebrant" create -b code128 "Installed 4" "$scratch/installed" -t pdf >/dev/null ||
      fail "the installed zebrant does not make a PDF"
    [ "$(head -c 5 "$scratch/installed.pdf")" = "%PDF-" ] || fail "the installed zebrant's PDF is no PDF"
  fi
fi

echo "installed tree: headers, library, CMake package and pkg-config file work"
