"""Builds the Python module with pip: `pip install --no-build-isolation .`

The compiled part is made by the project's own CMake build (the library and
python/, nothing else) for the interpreter that runs pip, then copied into the
package folder python/zebrant.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version() -> str:
    found = re.search(r"project\(Zebrant VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    if not found:
        raise RuntimeError("CMakeLists.txt names no project version")
    return found.group(1)


class CMakeExtension(Extension):
    """The compiled part, made by CMake rather than by setuptools."""

    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DZEBRANT_PYTHON={sys.executable}",
            "-DZEBRANT_WITH_CLI=OFF", "-DZEBRANT_WITH_APP=OFF", "-DZEBRANT_WITH_HTTP=OFF",
            "-DZEBRANT_BUILD_TESTS=OFF", "-DZEBRANT_BUILD_BENCH=OFF",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        if shutil.which("ccache"):
            configure += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "zebrant_python",
                        "--parallel", str(os.cpu_count() or 1)], check=True)
        built = sorted((build / "python" / "zebrant").glob("_zebrant*.so"))
        if not built:
            raise RuntimeError("the CMake build made no zebrant/_zebrant module")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built[0], target)


setup(
    name="zebrant",
    version=project_version(),
    description="Barcodes of every symbology as SVG, PNG, PDF, EPS and ZPL, from the Zebrant library",
    python_requires=">=3.9",
    packages=["zebrant"],
    package_dir={"": "python"},
    package_data={"zebrant": ["__init__.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("zebrant._zebrant")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
    # Beside CMake's build/, not in it.
    options={"build": {"build_base": "build-python"}},
)
