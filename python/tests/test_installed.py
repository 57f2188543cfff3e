"""The module as installed: cmake --install into a scratch prefix, then
imported by Debian's python3 from a clean folder, where it writes a Data
Matrix PNG that both decoders read; its names against the type stubs; and the
pip build's metadata."""

import ast
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest
from conftest import dmtx_readings, image_of, zxing_readings

BUILD = Path(os.environ["ZEBRANT_BUILD_DIR"])


@pytest.fixture(scope="module")
def site(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix), "--component", "python"],
                   check=True, capture_output=True)
    found = sorted(prefix.glob("lib/python3*/*-packages/zebrant"))
    assert len(found) == 1, f"no single zebrant package under {prefix}: {found}"
    return found[0].parent


def test_the_installed_module_works_from_a_clean_folder(site, tmp_path):
    package = site / "zebrant"
    assert sorted(p.name for p in package.iterdir() if not p.name.startswith("_zebrant")) == [
        "__init__.py", "__init__.pyi", "py.typed"]
    assert len(list(package.glob("_zebrant.cpython-*.so"))) == 1
    clean = tmp_path / "clean"
    clean.mkdir()
    environment = {"PATH": os.environ["PATH"], "PYTHONPATH": str(site), "PYTHONDONTWRITEBYTECODE": "1"}
    script = ("import zebrant; print(zebrant.__file__); "
              "open('a.png','wb').write(zebrant.create('datamatrix','KRT000417').png())")
    ran = subprocess.run(["/usr/bin/python3", "-c", script], cwd=clean, env=environment, check=True,
                         capture_output=True, text=True)
    assert ran.stdout.strip() == str(site / "zebrant" / "__init__.py")
    drawn = image_of((clean / "a.png").read_bytes())
    assert zxing_readings(drawn) == [("DataMatrix", "KRT000417")] and dmtx_readings(drawn) == ["KRT000417"]
    assert sorted(p.name for p in clean.iterdir()) == ["a.png"]


def test_every_public_name_has_a_docstring_and_a_stub(site):
    sys.path.insert(0, str(site))
    try:
        import zebrant
    finally:
        sys.path.pop(0)
    stub = ast.parse((site / "zebrant" / "__init__.pyi").read_text())
    stubbed = {node.name: node for node in stub.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    stubbed.update({target.id: node for node in stub.body if isinstance(node, ast.AnnAssign)
                    for target in [node.target]})
    for name in zebrant.__all__:
        assert name in stubbed, f"{name} has no stub"
        value = getattr(zebrant, name)
        if name != "__version__":
            assert value.__doc__, f"zebrant.{name} has no docstring"
        if isinstance(stubbed[name], ast.ClassDef):
            members = {node.name for node in stubbed[name].body
                       if isinstance(node, (ast.FunctionDef, ast.AnnAssign)) and hasattr(node, "name")}
            members |= {node.target.id for node in stubbed[name].body if isinstance(node, ast.AnnAssign)}
            public = {member for member in vars(value) if not member.startswith("__")
                      and member not in ("_pybind11_conduit_v1_",)}
            for member in public:
                assert member in members, f"zebrant.{name}.{member} has no stub"
                if callable(getattr(value, member)) or isinstance(getattr(value, member), property):
                    assert getattr(value, member).__doc__, f"zebrant.{name}.{member} has no docstring"


def test_pip_builds_the_package_of_the_cmake_project(site):
    # The full `pip install --no-build-isolation .` compiles the library again
    # (minutes), so it is checked by hand; here setup.py must load and agree
    # with the CMake project and the built module on the version.
    root = Path(__file__).resolve().parents[2]
    version = re.search(r"project\(Zebrant VERSION ([0-9.]+)", (root / "CMakeLists.txt").read_text()).group(1)
    ran = subprocess.run(["/usr/bin/python3", "setup.py", "--name", "--version"], cwd=root, check=True,
                         capture_output=True, text=True, env={**os.environ, "PYTHONDONTWRITEBYTECODE": "1"})
    assert ran.stdout.split() == ["zebrant", version]
    ran = subprocess.run(["/usr/bin/python3", "-c", "import zebrant; print(zebrant.__version__)"], check=True,
                         capture_output=True, text=True, env={**os.environ, "PYTHONPATH": str(site)})
    assert ran.stdout.strip() == version
