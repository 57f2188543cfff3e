"""Every symbology in every output type, read back by independent decoders
(zxing-cpp and libdmtx through their Debian Python modules) or parsed by
independent tools (an XML parser, librsvg, poppler, Ghostscript)."""

import gzip
import io
import re
import xml.etree.ElementTree as ElementTree

import numpy
import PIL.Image
import pytest
import zebrant
from conftest import (dmtx_readings, image_of, pdf_info, png_of_eps, png_of_pdf, png_of_svg,
                      zxing_readings)

# Symbology, code, and what zxing-cpp reads: its format and text, worked out by
# hand (check digits included; GS1 symbols as their element strings without
# parentheses, as this decoder reports them). None: no decoder reads it.
SAMPLES = [
    ("code128", "KRT-000417", ("Code128", "KRT-000417")),
    ("code39", "HERB000123", ("Code39", "HERB000123W")),
    ("datamatrix", "KRT000417", ("DataMatrix", "KRT000417")),
    ("ean", "590123412345", ("EAN13", "5901234123457")),
    ("ean13", "590123412345", ("EAN13", "5901234123457")),
    ("ean14", "1234567890123", None),
    ("ean8", "9638507", ("EAN8", "96385074")),
    ("gs1", "978316148410", ("EAN13", "9783161484100")),
    ("gs1_128", "(01)09501101530003(17)261231", ("Code128", "010950110153000317261231")),
    ("gs1_datamatrix", "(01)09501101530003(10)AB12", ("DataMatrix", "010950110153000310AB12")),
    ("gtin", "1234567890123", None),
    ("isbn", "978-3-16-148410", ("EAN13", "9783161484100")),
    ("isbn10", "3-12-517154", ("EAN13", "9783125171541")),
    ("isbn13", "978316148410", ("EAN13", "9783161484100")),
    ("issn", "0317-8471", ("EAN13", "9770317847001")),
    ("itf", "12345678", ("ITF", "12345678")),
    ("jan", "490123456789", ("EAN13", "4901234567894")),
    ("pzn", "123456", ("Code39", "PZN-1234562")),
    ("qr", "https://example.org/item/K0417", ("QRCode", "https://example.org/item/K0417")),
    ("upc", "03600029145", ("UPCA", "036000291452")),
    ("upca", "03600029145", ("UPCA", "036000291452")),
]
RASTER_TYPES = ["png", "bmp", "gif", "jpeg", "jpg", "msp", "pcx", "tiff", "tif", "xbm"]
IDS = [sample[0] for sample in SAMPLES]


def test_the_samples_cover_every_symbology():
    assert sorted(IDS) == zebrant.symbologies()


def expect_reading(image, symbology, expected):
    if expected is None:
        assert zxing_readings(image) == []
        return
    assert zxing_readings(image) == [expected]
    if expected[0] == "DataMatrix":
        assert dmtx_readings(image) == [expected[1]]


@pytest.mark.parametrize("symbology, code, expected", SAMPLES, ids=IDS)
@pytest.mark.parametrize("kind", RASTER_TYPES)
def test_every_symbology_reads_back_from_every_image_type(symbology, code, expected, kind):
    barcode = zebrant.create(symbology, code)
    data = barcode.render(kind)
    assert PIL.Image.open(io.BytesIO(data)).format == {"jpg": "JPEG", "tif": "TIFF"}.get(kind, kind.upper())
    image = image_of(data)
    expect_reading(image, symbology, expected)


@pytest.mark.parametrize("symbology, code", [("datamatrix", "KRT000417"), ("qr", "KRT000417")])
def test_matrix_symbols_print_their_data_only_when_asked(symbology, code):
    # Without text by default; show_data prints the data under the symbol,
    # which makes the image taller, and both read back either way.
    plain, shown = zebrant.create(symbology, code), zebrant.create(symbology, code, show_data=True)
    assert "<text" not in plain.svg() and ">KRT000417</text>" in shown.svg()
    plain_image, shown_image = image_of(plain.png()), image_of(shown.png())
    assert shown_image.height > plain_image.height and shown_image.width >= plain_image.width
    if symbology == "qr":
        assert zxing_readings(plain_image) == zxing_readings(shown_image) == [("QRCode", code)]
    else:
        # zxing-cpp 1.4 misses a small Data Matrix with text under it (the
        # text moves the image's middle off the symbol), hence the default.
        assert zxing_readings(plain_image) == [("DataMatrix", code)]
        assert dmtx_readings(plain_image) == dmtx_readings(shown_image) == [code]


@pytest.mark.parametrize("symbology, code, expected", SAMPLES, ids=IDS)
def test_every_symbology_as_svg_parses_and_reads_back(symbology, code, expected, tmp_path):
    svg = zebrant.create(symbology, code).svg()
    root = ElementTree.fromstring(svg.encode())
    assert root.tag == "{http://www.w3.org/2000/svg}svg"
    assert re.fullmatch(r"[0-9.]+mm", root.get("width")) and re.fullmatch(r"[0-9.]+mm", root.get("height"))
    expect_reading(png_of_svg(svg.encode(), tmp_path), symbology, expected)


def test_svgz_is_the_svg_document_compressed():
    barcode = zebrant.create("code128", "KRT-000417")
    # Compressed, the document goes without indentation.
    compressed = gzip.decompress(barcode.render("svgz")).decode()
    assert compressed.startswith('<?xml version="1.0"')
    assert ElementTree.canonicalize(compressed, strip_text=True) == ElementTree.canonicalize(
        barcode.svg(), strip_text=True)


@pytest.mark.parametrize("symbology, code, expected", SAMPLES, ids=IDS)
def test_every_symbology_as_pdf_is_one_page_that_reads_back(symbology, code, expected, tmp_path):
    barcode = zebrant.create(symbology, code)
    pdf = barcode.pdf()
    info = pdf_info(pdf, tmp_path)
    assert info["Pages"] == "1"
    expect_reading(png_of_pdf(pdf, tmp_path), symbology, expected)


@pytest.mark.parametrize("symbology, code, expected", SAMPLES, ids=IDS)
def test_every_symbology_as_eps_reads_back(symbology, code, expected, tmp_path):
    eps = zebrant.create(symbology, code).eps()
    assert eps.startswith(b"%!PS-Adobe-3.0 EPSF-3.0")
    expect_reading(png_of_eps(eps, tmp_path), symbology, expected)


@pytest.mark.parametrize("symbology, code, expected", SAMPLES, ids=IDS)
def test_every_symbology_as_zpl_is_one_label_at_the_printers_resolution(symbology, code, expected):
    barcode = zebrant.create(symbology, code)
    widths = {}
    for dpi in (203, 300, 600):
        label = barcode.zpl(dpi=dpi)
        assert label.startswith("^XA") and label.rstrip().endswith("^XZ")
        assert label.count("^XA") == 1
        widths[dpi] = int(re.search(r"\^PW(\d+)", label).group(1))
    assert barcode.zpl() == barcode.zpl(dpi=203)
    # Every module is whole dots, so the width grows with the resolution but
    # not exactly in proportion: within a module's rounding of 600/203.
    assert widths[203] < widths[300] < widths[600]
    assert widths[600] / widths[203] == pytest.approx(600 / 203, rel=0.35)


def test_modules_are_a_read_only_buffer_numpy_views_without_a_copy():
    barcode = zebrant.create("datamatrix", "KRT000417")
    # 9 characters: K R T and three digit pairs are 6 codewords, which need
    # the 14x14 symbol (12x12 holds 5).
    first, second = numpy.asarray(barcode.modules), numpy.asarray(barcode.modules)
    assert first.shape == (14, 14) and first.dtype == numpy.uint8
    assert not first.flags.writeable
    assert numpy.shares_memory(first, second)
    with pytest.raises(ValueError):
        first[0, 0] = 1
    # The finder pattern: a solid left column and bottom row, alternating top row and right column.
    assert first[:, 0].all() and first[-1, :].all()
    assert list(first[0, :]) == [1, 0] * 7
    assert list(first[:, -1]) == [0, 1] * 7
    assert set(numpy.unique(first)) == {0, 1}
    view = memoryview(barcode.modules)
    assert view.readonly and view.shape == (14, 14) and view.format == "B"


@pytest.mark.parametrize(
    "symbology, code, shape",
    [("ean13", "590123412345", (1, 95)), ("ean14", "1234567890123", (1, 102)),
     ("qr", "https://example.org/item/K0417", (29, 29))],
)
def test_modules_have_the_symbols_size(symbology, code, shape):
    # EAN-13: 3 + 6 * 7 + 5 + 6 * 7 + 3 modules; EAN-14 seven digits more on
    # the right; QR Code: 30 bytes need version 3 (29 x 29) at level M.
    assert numpy.asarray(zebrant.create(symbology, code).modules).shape == shape


def test_the_modules_outlive_their_barcode():
    modules = zebrant.create("qr", "KRT000417").modules
    array = numpy.asarray(modules)
    assert array.shape == (21, 21) and array[0, :7].all()


def test_text_and_the_notebook_forms():
    barcode = zebrant.create("code39", "HERB000123")
    assert barcode.text == str(barcode) == "HERB000123W"
    assert barcode.data == "HERB000123" and barcode.symbology == "code39"
    assert repr(barcode) == "zebrant.create('code39', 'HERB000123')"
    assert barcode._repr_svg_() == barcode.svg()
    assert barcode._repr_png_() == barcode.png()


def test_options_reach_the_drawing():
    plain = image_of(zebrant.create("code128", "KRT-000417").png())
    taller = image_of(zebrant.create("code128", "KRT-000417", module_height=30).png())
    finer = image_of(zebrant.create("code128", "KRT-000417").png(dpi=600))
    assert taller.height > plain.height and taller.width == plain.width
    assert finer.width == pytest.approx(2 * plain.width, abs=2)
    assert image_of(zebrant.create("code128", "K", dpi=600).png()).width == pytest.approx(
        image_of(zebrant.create("code128", "K").png(dpi=600)).width)
    svg = zebrant.create("code128", "KRT-000417", foreground="#123456", text="Label 7").svg()
    assert "#123456" in svg and "Label 7" in svg and "KRT-000417" not in svg
    # Text beyond ASCII comes back as the same characters, in SVG and in ZPL.
    assert ">Étiquette № 7</text>" in zebrant.create("code128", "KRT-1", text="Étiquette № 7").svg()
    assert "Étiquette" in ElementTree.fromstring(zebrant.create("qr", "K", text="Étiquette").svg()).itertext()
    assert zebrant.create("code128", "KRT-1", text="Étiquette").zpl().isascii()
    assert ">KRT-000417</text>" in zebrant.create("code128", "KRT-000417").svg()
    for no_text in ({"no_text": True}, {"text": ""}):
        assert "<text" not in zebrant.create("code128", "KRT-000417", **no_text).svg()
    with_addon = zebrant.create("ean13", "590123412345", guard_bars=True, addon="12")
    assert zxing_readings(image_of(with_addon.png()))[0] == ("EAN13", "5901234123457")


def test_save_writes_the_type_its_extension_or_type_names(tmp_path):
    barcode = zebrant.create("qr", "KRT000417")
    for name, signature in [("a.png", b"\x89PNG"), ("a.PDF", b"%PDF"), ("a.svg", b"<?xml"),
                            ("a.eps", b"%!PS"), ("a.zpl", b"^XA"), ("a.tif", b"II*\x00")]:
        path = tmp_path / name
        assert barcode.save(path) == path
        assert path.read_bytes().startswith(signature)
    odd = tmp_path / "label.dat"
    barcode.save(str(odd), type="png")
    assert zxing_readings(image_of(odd.read_bytes())) == [("QRCode", "KRT000417")]
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(
        ["a.png", "a.PDF", "a.svg", "a.eps", "a.zpl", "a.tif", "label.dat"])
