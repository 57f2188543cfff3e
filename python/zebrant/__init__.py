"""Barcodes from Python with the Zebrant library.

>>> import zebrant
>>> barcode = zebrant.create("datamatrix", "KRT000417")
>>> open("label.png", "wb").write(barcode.png())

Every symbology of :func:`symbologies`, drawn as SVG, PNG and the other image
types, PDF, EPS and ZPL; :func:`batch` makes many files on every core. Errors
are :class:`Error` (a ``ValueError``) and its subclasses, with the library's
messages.
"""

from __future__ import annotations

import os
from dataclasses import dataclass, field
from typing import Iterable, List, Optional, Tuple

from ._zebrant import (
    Barcode,
    BarcodeNotFoundError,
    DecoderUnavailableError,
    Error,
    FileWriteError,
    IllegalCharacterError,
    ImageEncodeError,
    Modules,
    NotReadableError,
    NumberOfDigitsError,
    OptionError,
    ReadBackError,
    WrongCountryCodeError,
    __version__,
    cores,
    create,
    output_types,
    symbologies,
    verify,
)
from ._zebrant import _batch

__all__ = [
    "Barcode",
    "BarcodeNotFoundError",
    "BatchFailure",
    "BatchResult",
    "DecoderUnavailableError",
    "Error",
    "FileWriteError",
    "IllegalCharacterError",
    "ImageEncodeError",
    "Modules",
    "NotReadableError",
    "NumberOfDigitsError",
    "OptionError",
    "ReadBackError",
    "WrongCountryCodeError",
    "__version__",
    "batch",
    "cores",
    "create",
    "output_types",
    "symbologies",
    "verify",
]


@dataclass(frozen=True)
class BatchFailure:
    """A code of a batch that made no file: its line (from 1), the code and why."""

    line: int
    code: str
    message: str


@dataclass(frozen=True)
class BatchResult:
    """What a batch made: the files, in the order of their codes, and the codes that failed."""

    files: List[str] = field(default_factory=list)
    failed: List[BatchFailure] = field(default_factory=list)

    @property
    def saved(self) -> int:
        """The number of files made."""
        return len(self.files)


def batch(
    lines: Iterable[str],
    pattern: str,
    symbology: str,
    jobs: Optional[int] = None,
    type: str = "svg",
    **options: object,
) -> BatchResult:
    """Makes one file for each code of ``lines`` on every core (``jobs`` threads).

    ``pattern`` names the files without extension: ``{line}`` is the line number,
    zero-padded, and ``{code}`` the code with characters unsafe in file names
    replaced by ``_``; the extension of ``type`` is added. ``options`` are those
    of :func:`create`. A code that fails is reported in the result and the
    others are still made. Python's lock is free while the files are made.
    """
    if jobs is not None and (isinstance(jobs, bool) or not isinstance(jobs, int) or jobs < 1):
        raise OptionError(f"jobs takes a number of threads of 1 or more, not {jobs!r}.")
    files, failed = _batch(list(lines), os.fspath(pattern), symbology, jobs, type, **options)
    return BatchResult(files, [BatchFailure(*failure) for failure in failed])
