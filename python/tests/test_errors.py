"""Errors reach Python as zebrant.Error (a ValueError) or its subclass for the
library's error type, with the library's message exactly; wrong keywords and
kinds of value are TypeError, as in any Python function."""

import pytest
import zebrant

# (symbology, code, options) -> exception class and the exact message.
CREATE_ERRORS = [
    ("code39", "a~", {}, zebrant.IllegalCharacterError, "The following characters are not valid for Code 39: ~"),
    ("code128", "ä", {}, zebrant.IllegalCharacterError, "The following characters are not valid for Code 128: ä"),
    ("ean13", "59012341234", {}, zebrant.NumberOfDigitsError, "EAN must have 12 digits, not 11."),
    ("upca", "1234567890", {}, zebrant.NumberOfDigitsError, "UPC must have 11 digits, not 10."),
    ("pzn", "12345", {}, zebrant.NumberOfDigitsError, "PZN must have 6 digits, not 5."),
    ("jan", "590123412345", {}, zebrant.WrongCountryCodeError, "Country code isn't between 450-460 or 490-500."),
    ("nope", "1", {}, zebrant.BarcodeNotFoundError, "The barcode 'nope' you requested is not known."),
    # A check digit that does not belong: 0950110153000 is followed by 3.
    ("gs1_datamatrix", "(01)09501101530004", {}, zebrant.Error,
     "GS1 AI (01) ends in the check digit 4, but 3 belongs there."),
    ("code128", "", {}, zebrant.Error, "Code 128 can not encode an empty code."),
    ("qr", "x" * 3000, {}, zebrant.Error,
     "The data does not fit a QR Code: at error correction M it holds at most 2331 bytes (5596 digits); "
     "the data has 3000 bytes."),
    ("qr", "x", {"qr_version": 41}, zebrant.OptionError, "A QR Code version is 1 to 40, not 41."),
    ("qr", "x", {"error_correction": "X"}, zebrant.OptionError,
     "The error correction of a QR Code is L, M, Q or H, not 'X'."),
    ("datamatrix", "x", {"matrix_size": "15x15"}, zebrant.OptionError,
     "'15x15' is no Data Matrix size: the sizes run from 10x10 to 132x132 and 8x18 to 16x48, rows by columns."),
    ("itf", "1234", {"bearer_bars": "zigzag"}, zebrant.OptionError,
     "Bearer bars are none, frame or bars, not 'zigzag'."),
    ("code128", "x", {"module_width": 0}, zebrant.OptionError,
     "Option module_width takes a length in mm greater than 0, not 0."),
    ("code128", "x", {"module_height": float("inf")}, zebrant.OptionError,
     "Option module_height takes a length in mm greater than 0, not inf."),
    ("code128", "x", {"quiet_zone": -1}, zebrant.OptionError,
     "Option quiet_zone takes a length in mm of 0 or more, not -1."),
    ("code128", "x", {"text": "a", "no_text": True}, zebrant.OptionError,
     "Options text and no_text exclude each other."),
    ("qr", "x", {"show_data": True, "no_text": True}, zebrant.OptionError,
     "Options show_data and no_text exclude each other."),
    ("qr", "x", {"show_data": True, "text": "a"}, zebrant.OptionError,
     "Options show_data and text exclude each other."),
    ("code39", "x", {"guard_bars": True}, zebrant.OptionError, "Option guard_bars does not apply to barcode code39."),
    ("code39", "x", {"qr_version": 2}, zebrant.OptionError, "Option qr_version does not apply to barcode code39."),
    ("code39", "x", {"quiet_zone_marks": True}, zebrant.OptionError,
     "Option quiet_zone_marks does not apply to barcode code39."),
    ("ean14", "1234567890123", {"verify": True}, zebrant.NotReadableError,
     "Cannot verify: the decoder does not read EAN-14 symbols, drawn as EAN-13 with seven digits on the right "
     "(102 modules)."),
]


@pytest.mark.parametrize("symbology, code, options, error, message", CREATE_ERRORS,
                         ids=[f"{case[0]}-{case[3].__name__}-{i}" for i, case in enumerate(CREATE_ERRORS)])
def test_create_raises_the_librarys_error_with_its_message(symbology, code, options, error, message):
    with pytest.raises(error) as raised:
        zebrant.create(symbology, code, **options)
    assert str(raised.value) == message
    assert type(raised.value) is error
    assert isinstance(raised.value, zebrant.Error) and isinstance(raised.value, ValueError)


def test_every_error_class_is_an_error_and_documented():
    classes = [zebrant.IllegalCharacterError, zebrant.BarcodeNotFoundError, zebrant.NumberOfDigitsError,
               zebrant.WrongCountryCodeError, zebrant.OptionError, zebrant.NotReadableError,
               zebrant.ReadBackError, zebrant.DecoderUnavailableError, zebrant.FileWriteError,
               zebrant.ImageEncodeError]
    assert issubclass(zebrant.Error, ValueError)
    for error in classes:
        assert error.__bases__ == (zebrant.Error,)
        assert error.__module__ == "zebrant" and error.__doc__
    assert len(set(classes)) == len(classes)


def test_output_errors(tmp_path):
    barcode = zebrant.create("code128", "x")
    cases = [
        (lambda: barcode.png(dpi=5000), zebrant.OptionError, "dpi takes 1 to 2400 dots per inch for image output, not 5000."),
        (lambda: barcode.png(dpi=float("nan")), zebrant.OptionError,
         "dpi takes 1 to 2400 dots per inch for image output, not nan."),
        (lambda: barcode.zpl(dpi=250), zebrant.OptionError, "The ZPL writer prints at 203, 300 or 600 dpi, not 250."),
        (lambda: barcode.render("webp"), zebrant.OptionError,
         "Unknown output type 'webp'; the types are " + ", ".join(zebrant.output_types()) + "."),
        (lambda: barcode.save(tmp_path / "label"), zebrant.OptionError,
         f"The file name '{tmp_path / 'label'}' has no extension to tell its type; give type= ("
         + ", ".join(zebrant.output_types()) + ")."),
        (lambda: barcode.save(tmp_path / "missing" / "a.png"), zebrant.FileWriteError,
         f"Cannot write file '{tmp_path / 'missing' / 'a.png'}': No such file or directory"),
    ]
    for call, error, message in cases:
        with pytest.raises(error) as raised:
            call()
        assert str(raised.value) == message
    assert list(tmp_path.iterdir()) == []


def test_keywords_and_kinds_of_value_are_type_errors():
    cases = [
        (lambda: zebrant.create("code128", "x", qr=1), "create() got an unexpected keyword argument 'qr'"),
        (lambda: zebrant.create("code128", "x", module_width="1"), "Option module_width takes a number, not str."),
        (lambda: zebrant.create("code128", "x", module_width=True), "Option module_width takes a number, not bool."),
        (lambda: zebrant.create("qr", "x", qr_version=2.0), "Option qr_version takes an int, not float."),
        (lambda: zebrant.create("code128", "x", no_text=1), "Option no_text takes True or False, not int."),
        (lambda: zebrant.create("code128", "x", text=b"a"), "Option text takes a str, not bytes."),
        (lambda: zebrant.batch(["a", 1], "{line}", "code128"), "batch() takes lines of str, not int."),
        (lambda: zebrant.verify("code128", "x", dpi_x=3), "verify() got an unexpected keyword argument 'dpi_x'"),
    ]
    for call, message in cases:
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == message


def test_a_symbologys_own_constructor_option_passes_through():
    with_check = zebrant.create("code39", "HERB000123")
    without = zebrant.create("code39", "HERB000123", add_checksum=False)
    assert (with_check.text, without.text) == ("HERB000123W", "HERB000123")


def test_reading_back_succeeds_quietly_and_fails_as_read_back_error():
    # Drawn in the colour of its background, a barcode reads as nothing.
    assert zebrant.verify("qr", "KRT000417") is None
    assert zebrant.create("code128", "KRT-000417").verify() is None
    assert zebrant.create("code128", "KRT-000417", verify=True).text == "KRT-000417"
    cases = [
        lambda: zebrant.verify("code128", "KRT-000417", foreground="white"),
        lambda: zebrant.create("code128", "KRT-000417", foreground="white").verify(),
        lambda: zebrant.create("datamatrix", "KRT000417", background="black", verify=True),
    ]
    for call in cases:
        with pytest.raises(zebrant.ReadBackError) as raised:
            call()
        assert str(raised.value) == "The barcode does not read back: nothing was read."
