"""zebrant.batch(): a file for each code, on every core, failures reported by line."""

import numpy
import pytest
import zebrant
from conftest import dmtx_readings, image_of, zxing_readings


def test_every_code_becomes_its_file_and_failures_keep_their_lines(tmp_path):
    codes = ["KRT-1", "KRT-2", "bad ä", "KRT-4"]
    result = zebrant.batch(codes, str(tmp_path / "{line}-{code}"), "code128", jobs=2, type="png")
    assert result.files == [str(tmp_path / name) for name in ("1-KRT-1.png", "2-KRT-2.png", "4-KRT-4.png")]
    assert result.saved == 3
    assert result.failed == [zebrant.BatchFailure(3, "bad ä", "The following characters are not valid for Code 128: ä")]
    for file, code in zip(result.files, ["KRT-1", "KRT-2", "KRT-4"]):
        assert zxing_readings(image_of(open(file, "rb").read())) == [("Code128", code)]
    assert sorted(p.name for p in tmp_path.iterdir()) == ["1-KRT-1.png", "2-KRT-2.png", "4-KRT-4.png"]


def test_a_batch_takes_any_iterable_and_the_options_of_create(tmp_path):
    codes = (f"KRT{n:06d}" for n in range(1, 121))  # a generator, read once
    result = zebrant.batch(codes, str(tmp_path / "dm-{line}"), "datamatrix", type="png", module_width=0.5,
                           dpi=200)
    assert result.saved == 120 and result.failed == []
    assert result.files[0] == str(tmp_path / "dm-001.png") and result.files[-1] == str(tmp_path / "dm-120.png")
    last = image_of(open(result.files[-1], "rb").read())
    assert dmtx_readings(last) == ["KRT000120"] and zxing_readings(last) == [("DataMatrix", "KRT000120")]
    assert last.info["dpi"] == pytest.approx((200, 200), abs=0.5)
    svg = zebrant.batch(["A"], str(tmp_path / "{code}"), "code39")
    assert svg.files == [str(tmp_path / "A.svg")]


def test_a_batch_that_cannot_start_makes_no_file(tmp_path):
    cases = [
        (lambda: zebrant.batch(["A", "A"], str(tmp_path / "{code}"), "code128"), zebrant.OptionError,
         f"Pattern '{tmp_path / '{code}'}' gives lines 1 and 2 the same name; add {{line}} to tell them apart."),
        (lambda: zebrant.batch(["A"], str(tmp_path / "{line}"), "nope"), zebrant.BarcodeNotFoundError,
         "The barcode 'nope' you requested is not known."),
        (lambda: zebrant.batch(["A"], str(tmp_path / "{line}"), "code128", jobs=0), zebrant.OptionError,
         "jobs takes a number of threads of 1 or more, not 0."),
        (lambda: zebrant.batch(["A"], str(tmp_path / "{line}"), "code128", text="x"), zebrant.OptionError,
         "Option text does not apply to a batch: each barcode prints its own code."),
        (lambda: zebrant.batch(["A"], str(tmp_path / "{line}"), "code128", type="webp"), zebrant.OptionError,
         "Unknown output type 'webp'; the types are " + ", ".join(zebrant.output_types()) + "."),
    ]
    for call, error, message in cases:
        with pytest.raises(error) as raised:
            call()
        assert str(raised.value) == message
    assert list(tmp_path.iterdir()) == []


def test_verified_batch_reports_what_does_not_read_back(tmp_path):
    result = zebrant.batch(["1234567890123"], str(tmp_path / "{line}"), "ean14", type="png", verify=True)
    assert result.saved == 0 and result.failed[0].line == 1
    assert result.failed[0].message.startswith("Cannot verify: the decoder does not read EAN-14 symbols")
    assert list(tmp_path.iterdir()) == []
