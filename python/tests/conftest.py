"""Shared helpers of the module's tests: the independent decoders and tools
that read back what the module draws."""

import io
import shutil
import subprocess
from pathlib import Path
from typing import List, Tuple

import PIL.Image
import PIL.ImageOps
import pytest
import zxingcpp
from pylibdmtx import pylibdmtx


def zxing_readings(image: PIL.Image.Image) -> List[Tuple[str, str]]:
    """(format, text) of the symbol zxing-cpp finds, or nothing. One symbol:
    zxing-cpp 1.4's read_barcodes aborts the process on some images of linear
    symbols (an assertion comparing results of several lines)."""
    result = zxingcpp.read_barcode(image.convert("L"))
    return [(result.format.name, result.text)] if result is not None and result.valid else []


def dmtx_readings(image: PIL.Image.Image) -> List[str]:
    """The data of every Data Matrix libdmtx finds."""
    return [result.data.decode("utf-8") for result in pylibdmtx.decode(image.convert("L"), timeout=5000)]


def image_of(data: bytes) -> PIL.Image.Image:
    image = PIL.Image.open(io.BytesIO(data))
    image.load()
    if image.format == "XBM":
        # An XBM bit set is a foreground (black) pixel; Pillow reads it as white.
        image = PIL.ImageOps.invert(image.convert("L"))
    return image


def run_tool(arguments: List[str], **options) -> subprocess.CompletedProcess:
    """Runs an independent tool, which must succeed."""
    if shutil.which(arguments[0]) is None:
        pytest.fail(f"{arguments[0]} is not installed (scripts/packages.txt)")
    return subprocess.run(arguments, check=True, capture_output=True, timeout=60, **options)


def png_of_svg(svg: bytes, folder: Path) -> PIL.Image.Image:
    """The SVG drawn at 300 dpi on white by librsvg."""
    source, target = folder / "drawing.svg", folder / "drawing.png"
    source.write_bytes(svg)
    run_tool(["rsvg-convert", "--dpi-x", "300", "--dpi-y", "300", "--background-color", "white",
              str(source), "-o", str(target)])
    return image_of(target.read_bytes())


def png_of_pdf(pdf: bytes, folder: Path) -> PIL.Image.Image:
    """The first page drawn at 300 dpi by poppler."""
    source = folder / "drawing.pdf"
    source.write_bytes(pdf)
    run_tool(["pdftoppm", "-r", "300", "-png", "-singlefile", str(source), str(folder / "page")])
    return image_of((folder / "page.png").read_bytes())


def png_of_eps(eps: bytes, folder: Path) -> PIL.Image.Image:
    """The EPS drawn by Ghostscript, cropped to its bounding box, at 600 dpi: at
    300 dpi its unsmoothed rasterisation of 2.36-dot modules leaves Code 128 and
    GS1-128 unreadable, at 4.7 dots a module every symbology reads."""
    source, target = folder / "drawing.eps", folder / "drawing.png"
    source.write_bytes(eps)
    run_tool(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-r600", "-sDEVICE=pnggray",
              f"-sOutputFile={target}", str(source)])
    return image_of(target.read_bytes())


def pdf_info(pdf: bytes, folder: Path) -> dict:
    source = folder / "info.pdf"
    source.write_bytes(pdf)
    lines = run_tool(["pdfinfo", str(source)]).stdout.decode().splitlines()
    return {key.strip(): value.strip() for key, _, value in (line.partition(":") for line in lines)}
