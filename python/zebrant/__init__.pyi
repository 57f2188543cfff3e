"""Type stubs of the zebrant module: barcodes from Python with the Zebrant library."""

import os
import pathlib
from dataclasses import dataclass
from typing import Iterable, List, Optional, Tuple, Union

__version__: str

class Error(ValueError):
    """Any error of the library: its message is the library's, exactly."""

class IllegalCharacterError(Error):
    """The code holds characters that the symbology cannot encode."""

class BarcodeNotFoundError(Error):
    """No symbology of that name (see zebrant.symbologies())."""

class NumberOfDigitsError(Error):
    """The code has the wrong number of digits."""

class WrongCountryCodeError(Error):
    """The code does not begin with a prefix its symbology allows."""

class OptionError(Error):
    """An option that does not apply to the barcode or output, or a value out of range."""

class NotReadableError(Error):
    """Reading back was asked for a symbology the decoder cannot read."""

class ReadBackError(Error):
    """A drawn barcode does not read back as its data."""

class DecoderUnavailableError(Error):
    """Reading back was asked of a build without the decoder."""

class FileWriteError(Error):
    """A file could not be written; nothing was left of it."""

class ImageEncodeError(Error):
    """An image could not be encoded in its format."""

class Modules:
    """The modules of a barcode as a read-only buffer of bytes, rows by columns:
    1 for a bar (dark) module, 0 for a space. numpy.asarray() views it without a copy."""

    @property
    def shape(self) -> Tuple[int, int]:
        """(rows, columns)."""
    def __buffer__(self, flags: int) -> memoryview: ...

class Barcode:
    """A barcode made by zebrant.create(): its symbol, drawn to any output on demand."""

    @property
    def symbology(self) -> str:
        """The registry name it was created with."""
    @property
    def data(self) -> str:
        """The code as it was given."""
    @property
    def text(self) -> str:
        """The full code, check characters included."""
    @property
    def modules(self) -> Modules:
        """The modules as a read-only buffer, rows by columns, 1 for a bar module."""
    def svg(self) -> str:
        """The SVG document, as text."""
    def png(self, dpi: Optional[float] = None) -> bytes:
        """The PNG image at `dpi` dots per inch (1 to 2400; 300 unless create() was given dpi=)."""
    def pdf(self) -> bytes:
        """A PDF document of one page the symbol's size, text as real text."""
    def eps(self) -> bytes:
        """An Encapsulated PostScript file of the symbol."""
    def zpl(self, dpi: Optional[float] = None) -> str:
        """A ZPL label for a thermal printer of `dpi` dots per inch (203, 300 or 600)."""
    def render(self, type: str, dpi: Optional[float] = None) -> bytes:
        """The bytes of the file of any output type (zebrant.output_types())."""
    def save(
        self, path: Union[str, os.PathLike[str]], type: Optional[str] = None, dpi: Optional[float] = None
    ) -> pathlib.Path:
        """Writes the barcode to `path`, whole or not at all, as `type` or else the type its
        extension names; returns the path."""
    def verify(self) -> None:
        """Reads an image of the barcode back; raises ReadBackError when it does not read as its data."""
    def _repr_svg_(self) -> str:
        """The SVG document, for Jupyter."""
    def _repr_png_(self) -> bytes:
        """The PNG image, for Jupyter."""

def symbologies() -> List[str]:
    """The registry names of every symbology, sorted: the names create() and batch() take."""

def output_types() -> List[str]:
    """The output types this build can write, by the names Barcode.save() and batch() take."""

def cores() -> int:
    """The number of cores batch() uses when jobs is not given."""

def create(
    symbology: str,
    data: str,
    *,
    module_width: float = ...,
    module_height: float = ...,
    quiet_zone: float = ...,
    font_size: float = ...,
    text_distance: float = ...,
    background: str = ...,
    foreground: str = ...,
    center_text: bool = ...,
    snap_to_dots: bool = ...,
    quiet_zone_marks: bool = ...,
    text: str = ...,
    no_text: bool = ...,
    show_data: bool = ...,
    dpi: float = ...,
    verify: bool = ...,
    guard_bars: bool = ...,
    addon: str = ...,
    bearer_bars: str = ...,
    error_correction: str = ...,
    qr_version: int = ...,
    matrix_size: str = ...,
    **symbology_options: Union[bool, int, float, str],
) -> Barcode:
    """Makes a barcode of `symbology` for `data`, with the command line's options (underscores)."""

def verify(symbology: str, data: str, **options: Union[bool, int, float, str]) -> None:
    """Draws the barcode as create() would and reads the image back; raises ReadBackError
    when it does not read as its data."""

@dataclass(frozen=True)
class BatchFailure:
    """A code of a batch that made no file: its line (from 1), the code and why."""

    line: int
    code: str
    message: str

@dataclass(frozen=True)
class BatchResult:
    """What a batch made: the files, in the order of their codes, and the codes that failed."""

    files: List[str]
    failed: List[BatchFailure]
    @property
    def saved(self) -> int:
        """The number of files made."""

def batch(
    lines: Iterable[str],
    pattern: str,
    symbology: str,
    jobs: Optional[int] = None,
    type: str = "svg",
    **options: Union[bool, int, float, str],
) -> BatchResult:
    """Makes one file for each code of `lines` on every core, named by `pattern`
    ({line}, {code}; the type's extension added)."""
