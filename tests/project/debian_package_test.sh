#!/usr/bin/env bash
# cpack -G DEB makes the Debian packages of the build in a scratch folder:
# zebrant must hold the programs, the library, its headers and package files,
# the font and the manual pages, and depend on the run-time libraries of the
# programs; python3-zebrant, where the build has the Python module, the module,
# depending on the interpreter, the font and the libraries it links.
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
# One package of everything, and python3-zebrant where the build has the Python module.
python_module=
grep -q '^set(CPACK_COMPONENTS_ALL ".*python' "$build/CPackConfig.cmake" && python_module=yes
expected_packages=1
[ -n "$python_module" ] && expected_packages=2
packages=("$scratch"/*.deb)
[ ${#packages[@]} = $expected_packages ] && [ -f "${packages[0]}" ] ||
  fail "cpack made ${#packages[@]} .deb files, not $expected_packages: ${packages[*]}"
deb=
python_deb=
for package in "${packages[@]}"; do
  case $(dpkg-deb --field "$package" Package) in
    zebrant) deb=$package ;;
    python3-zebrant) python_deb=$package ;;
    *) fail "cpack made a package of an unknown name: $(basename "$package")" ;;
  esac
done
[ -n "$deb" ] || fail "no package is named zebrant"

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
grep -q 'dist-packages\|site-packages' <<<"$contents" && fail "the package zebrant holds the Python module"
echo "Debian package: $(basename "$deb") holds programs, library, headers, font and manual pages"

[ -n "$python_module" ] || exit 0
[ -n "$python_deb" ] || fail "no package is named python3-zebrant"
python_contents=$(dpkg-deb --contents "$python_deb" | awk '{print $6}')
package_dir=$(grep -o '^\./usr/lib/python3[^/]*/[a-z]*-packages/zebrant/$' <<<"$python_contents" || true)
[ -n "$package_dir" ] || fail "python3-zebrant holds no zebrant package under /usr/lib/python3*/*-packages"
for file in __init__.py __init__.pyi py.typed; do
  grep -qxF "$package_dir$file" <<<"$python_contents" || fail "python3-zebrant lacks $package_dir$file"
done
grep -q "^${package_dir//./\\.}_zebrant\\.cpython-.*\\.so$" <<<"$python_contents" ||
  fail "python3-zebrant lacks the compiled module ${package_dir}_zebrant.cpython-*.so"
grep -q '^\./usr/bin/' <<<"$python_contents" && fail "python3-zebrant holds programs"
depends=$(dpkg-deb --field "$python_deb" Depends)
for dependency in 'python3 (>= 3' 'fonts-dejavu-core' 'libc6' 'libpng16'; do
  grep -qF "$dependency" <<<"$depends" || fail "python3-zebrant does not depend on $dependency: $depends"
done
# The module from the package, unpacked, imports and draws.
dpkg-deb --extract "$python_deb" "$scratch/root"
site=$scratch/root${package_dir#.}
(cd "$scratch" && PYTHONPATH=$(dirname "$site") PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c \
  "import zebrant; assert zebrant.create('qr', 'KRT000417').png().startswith(b'\x89PNG')") ||
  fail "the module of python3-zebrant does not import and draw"
echo "Debian package: $(basename "$python_deb") holds the Python module"
