"""The Python module against the library of the build it belongs to (ctest runs it with
PYTHONPATH at the build's copy of the module)."""

import io
import os
import pathlib
import shutil
import subprocess
import sys
import threading

import pytest
from PIL import Image

import barcoderender

# What zbarimg reports for the symbologies it reads, by short name: its name for the
# format and the options that enable it.
ZBAR = {
    "upca": ("UPC-A", ["-Supca.enable"]),
    "upce": ("UPC-E", ["-Supce.enable"]),
    "ean13": ("EAN-13", []),
    "ean8": ("EAN-8", []),
    "itf": ("I2/5", ["-Si25.enable"]),
    "code39": ("CODE-39", ["-Scode39.enable"]),
    "ean13-prefixed": ("EAN-13", []),
    "codabar": ("Codabar", ["-Scodabar.enable"]),
    "qr": ("QR-Code", []),
}

ZBAR_OPTIONS = sorted({option for _, options in ZBAR.values() for option in options})


def zbar(path):
    result = subprocess.run(["zbarimg", "--nodbus", "-q", *ZBAR_OPTIONS, str(path)], capture_output=True, text=True,
                            check=False)
    return result.stdout.strip()


def narrowest_dark_run(image, y):
    """The narrowest run of dark pixels across row y: a module's width in pixels."""
    grey = image.convert("L")
    row = [grey.getpixel((x, y)) < 128 for x in range(grey.width)]
    runs, length = [], 0
    for dark in row + [False]:
        if dark:
            length += 1
        elif length:
            runs.append(length)
            length = 0
    return min(runs)


def test_symbologies_come_from_the_library():
    listed = barcoderender.symbologies()
    assert [s.number for s in listed] == list(range(len(listed)))
    named = {s.short_name: s for s in listed if s.short_name}
    assert {"upca", "upce", "ean13", "ean8", "itf", "code39", "ean13-prefixed"} <= named.keys()
    assert named["ean13"].display_name == "EAN-13"
    assert named["ean13"].sample == "400638133393"
    # Names and numbers lead to the same symbology; names are matched case-insensitively.
    assert barcoderender.symbol_size("EAN13", "400638133393") == barcoderender.symbol_size(2, "400638133393")


@pytest.mark.parametrize("symbology", [s for s in barcoderender.symbologies() if s.short_name],
                         ids=lambda s: s.short_name)
def test_every_sample_draws_with_its_quiet_zones_and_reads_back(symbology, tmp_path):
    image = barcoderender.render(symbology.short_name, symbology.sample)
    assert image.mode == "RGB"
    if symbology.short_name not in ZBAR:
        return  # zbar reads no Code 11 or MSI
    png = tmp_path / "sample.png"
    image.save(png)
    data, _ = barcoderender.encoded_data(symbology.number, symbology.sample)
    assert zbar(png) == f"{ZBAR[symbology.short_name][0]}:{data.decode()}"


@pytest.mark.parametrize("xdim, dpi, module", [
    ("0.33mm", 300, 4),   # 3.90 pixels
    ("13mil", 300, 4),
    ("0.013in", 300, 4),
    ("0.25mm", 300, 3),   # 2.95
    ("0.5mm", 600, 12),   # 11.81
    (".1mm", 100, 1),     # 0.39, and never below one pixel
    ("1in", 10, 10),
    (0.33, 300, 4),       # a bare number is millimetres, as on the command line
])
def test_xdim_gives_the_module_width(xdim, dpi, module):
    image = barcoderender.render("ean13", "400638133393", xdim=xdim, dpi=dpi)
    assert image.info["dpi"] == (dpi, dpi)
    assert narrowest_dark_run(image, image.height // 3) == module


@pytest.mark.parametrize("xdim", ["0.33cm", "", "-1mm", "mm", "1.2.3mm", "120px", [0.33]])
def test_malformed_xdim_is_refused(xdim):
    with pytest.raises(ValueError):
        barcoderender.render("ean13", "400638133393", xdim=xdim)


def test_ean13_at_a_third_of_a_millimetre_reads_back(tmp_path):
    image = barcoderender.render("ean13", "400638133393", xdim="0.33mm")
    png = tmp_path / "ean13.png"
    image.save(png)
    assert zbar(png) == "EAN-13:4006381333931"


def test_colours_are_rrggbb():
    image = barcoderender.render("code39", "RGB", bar="0000FF", back="FFFF00", margin=5)
    colours = {colour for _, colour in image.getcolors(maxcolors=1 << 16)}
    assert image.getpixel((0, 0)) == (255, 255, 0)
    assert image.getpixel((image.width // 2, image.height // 3)) in {(0, 0, 255), (255, 255, 0)}
    assert (0, 0, 255) in colours
    assert (255, 0, 0) not in colours and (0, 255, 255) not in colours


@pytest.mark.parametrize("colour", ["00000", "GG0000", "#12345", "0x000000", 0])
def test_malformed_colours_are_refused(colour):
    with pytest.raises(ValueError):
        barcoderender.render("code39", "A", bar=colour)


def test_transparent_leaves_the_background_clear():
    image = barcoderender.render("code39", "A", transparent=True, margin=3)
    assert image.mode == "RGBA"
    assert image.getpixel((0, 0))[3] == 0
    alphas = {pixel[3] for pixel in image.getdata()}
    assert alphas >= {0, 255}
    opaque = barcoderender.render("code39", "A", margin=3)
    assert opaque.getpixel((0, 0)) == (255, 255, 255)


# As the tool's --size: the widest module the width takes, the height enlarged where the
# module's digits need more.
@pytest.mark.parametrize("size, module, drawn", [
    ((500, 100), 4, (500, 100)),   # 436 wide at 4 pixels; 545 at 5 is too wide
    ((1000, 40), 9, (1000, 162)),  # 981 wide at 9 pixels, whose digits need 162 rows
    ((109, 18), 1, (109, 18)),
    ((108, 100), 1, (109, 100)),   # narrower than one pixel per module
])
def test_a_size_draws_the_widest_module_of_its_width(size, module, drawn, tmp_path):
    image = barcoderender.render("ean13", "400638133393", size=size, quiet_zone=0)
    assert image.size == drawn
    assert narrowest_dark_run(image, drawn[1] // 3) == module
    if module > 1:
        png = tmp_path / "sized.png"
        image.save(png)
        assert zbar(png) == "EAN-13:4006381333931"


def test_a_size_is_not_combined_with_lengths():
    with pytest.raises(ValueError):
        barcoderender.render("ean13", "400638133393", size=(300, 100), height="15mm")
    with pytest.raises(ValueError):
        barcoderender.render("ean13", "400638133393", size=(300, 100), xdim="0.33mm")
    with pytest.raises(ValueError):
        barcoderender.render("ean13", "400638133393", size=(0, 100))


def test_strict_refuses_a_bad_text_naming_its_position():
    with pytest.raises(barcoderender.InvalidTextError) as raised:
        barcoderender.render("upca", "1234x678901")
    assert str(raised.value) == ("text '1234x678901' for UPC-A is not valid: "
                                 "character 'x' (0x78) at position 5 is not a digit")
    assert raised.value.position == 5
    assert raised.value.status == 3  # BR_LABEL_BAD_CHARACTER
    assert isinstance(raised.value, ValueError)
    with pytest.raises(barcoderender.InvalidTextError, match="expected 12 digits, got 3") as raised:
        barcoderender.to_png("ean13", "123")
    assert raised.value.position == 0


def test_not_strict_draws_what_the_library_makes_of_it():
    with pytest.warns(UserWarning) as warned:
        image = barcoderender.render("upca", "12345678901999", strict=False)
    with pytest.warns(UserWarning):
        assert barcoderender.render("upca", "12345678901999", lenient=True) == image
    assert [str(warning.message) for warning in warned] == [
        "text '12345678901999' for UPC-A is not valid: expected 11 digits, got 14; drawn as '123456789012'"]


@pytest.mark.parametrize("text, quoted", [
    (b"12\xe9\x1b", "'12\\xe9\\x1b'"),
    ("1\n2", "'1\\x0a2'"),
    ("caf\u00e9", "'caf\u00e9'"),
])
def test_errors_quote_the_text_as_typed(text, quoted):
    with pytest.raises(barcoderender.InvalidTextError) as raised:
        barcoderender.render("ean13", text)
    assert str(raised.value).startswith(f"text {quoted} for EAN-13 is not valid: ")


# QR Code's rule takes any text, but no symbol holds an empty one or one over 2,331 bytes:
# checking says so in the words drawing fails with, lenient or not.
@pytest.mark.parametrize("text, reason", [
    ("", "the text is empty; QR Code needs at least 1 byte"),
    ("a" * 2332, "the text of 2332 bytes is too long for QR Code, which holds at most 2331 bytes"),
])
def test_checking_agrees_with_drawing(text, reason):
    assert barcoderender.check("qr", text) == (False, (4, 0, reason))
    assert barcoderender.is_valid(text, "qr") == (False, (4, 0, reason))
    for strict in (True, False):
        with pytest.raises(barcoderender.InvalidTextError, match=reason):
            barcoderender.render("qr", text, strict=strict)
    assert barcoderender.check("qr", "a" * 2331) == (True, None)
    assert barcoderender.render("qr", "a" * 2331).width > 0


@pytest.mark.parametrize("text, symbology, expected", [
    ("400638133393", "ean13", (True, None)),
    (b"400638133393", 2, (True, None)),
    ("12a", "ean13", (False, (1, 0, "expected 12 digits, got 3"))),
    ("AB,C", "code39", (False, (2, 3, "character ',' (0x2C) at position 3 is not a Code 39 character"))),
    (b"12\xe9", "itf", (False, (2, 3, "byte 0xE9 at position 3 is not a digit"))),
    ("301234567890", "ean13-prefixed", (False, (3, 0, "must begin with 20"))),
])
def test_is_valid_gives_the_problem_and_its_position(text, symbology, expected):
    assert barcoderender.is_valid(text, symbology) == expected


def test_problems_are_the_tools_words():
    tool = os.environ.get("BARCODE_RENDER_TOOL")
    if tool is None:
        pytest.skip("BARCODE_RENDER_TOOL names the build's barcode-render when ctest runs this")
    ok, problem = barcoderender.is_valid("1234x678901", "upca")
    check = subprocess.run([tool, "--check", "-s", "upca", "-t", "1234x678901"], capture_output=True, text=True,
                           check=False)
    assert not ok and check.returncode == 1
    assert check.stderr.rstrip("\n").endswith(": " + problem.reason)


@pytest.mark.parametrize("text, step, symbology, expected", [
    ("00000000099", 1, "upca", "00000000100"),
    (b"00000000099", 1, "upca", b"00000000100"),
    ("LABEL-009", 2, "code39", "LABEL-011"),
    ("LABEL", 0, "code39", "LABEL"),
])
def test_next_text(text, step, symbology, expected):
    assert barcoderender.next_text(text, step, symbology) == expected
    assert barcoderender.increment(symbology, text, step) == expected


def test_new_functions_take_the_symbology_first():
    assert barcoderender.check("upca", "1234x678901") == barcoderender.is_valid("1234x678901", "upca")
    assert barcoderender.increment("upca", "00000000099") == "00000000100"
    with pytest.raises(ValueError):
        barcoderender.increment("code39", "1", True)


def test_next_text_refuses_a_step_beyond_32_bits():
    with pytest.raises(ValueError):
        barcoderender.next_text("1", -1, "code39")
    with pytest.raises(ValueError):
        barcoderender.next_text("1", 1 << 32, "code39")


def test_encoded_data():
    assert barcoderender.encoded_data("ean13", "400638133393") == (b"4006381333931", "4006381333931")
    assert barcoderender.encoded_data("code39", "code 39") == (b"CODE 39", "*CODE 39*")


def test_library_errors_carry_the_status():
    with pytest.raises(barcoderender.BarcodeError) as raised:
        barcoderender.render(99, "1")
    assert raised.value.status == -6 and raised.value.status_name == "BR_ERROR_BAD_INDEX"
    assert str(raised.value) == "symbology 99: the symbology number is not in the catalogue (BR_ERROR_BAD_INDEX)"
    # 100,000 digits at 3 pixels per module: 2.1 million pixels wide, beyond the image bound.
    with pytest.raises(barcoderender.BarcodeError) as raised:
        barcoderender.render("itf", "1" * 100000)
    assert raised.value.status_name == "BR_ERROR_TOO_LARGE"
    with pytest.raises(ValueError, match="unknown symbology 'upc-z'.*ean13"):
        barcoderender.render("upc-z", "1")
    with pytest.raises(TypeError):
        barcoderender.render(True, "1")
    with pytest.raises(TypeError):
        barcoderender.render("ean13", 400638133393)


# Numbers beyond 32 bits once wrapped round to a symbology (2**32 + 7 drew a QR Code).
@pytest.mark.parametrize("number", [2**32 + 7, 2**31, -1, -(2**32) + 7, 99, "4294967303"])
def test_symbology_numbers_outside_the_catalogue_are_refused(number):
    for call in (lambda: barcoderender.render(number, "hi"), lambda: barcoderender.check(number, "hi"),
                 lambda: barcoderender.increment(number, "1"), lambda: barcoderender.encoded_data(number, "1")):
        with pytest.raises(barcoderender.BarcodeError) as raised:
            call()
        assert raised.value.status_name == "BR_ERROR_BAD_INDEX"


# Refused as the library refuses a draw past 64 Mi pixels, before the image is allocated.
@pytest.mark.parametrize("options", [{"margin": 12000}, {"size": (50000, 50000)}, {"size": (2**31, 1)},
                                     {"margin": 2**40}])
def test_images_beyond_the_bound_are_refused_before_allocating(options):
    import tracemalloc
    tracemalloc.start()
    try:
        with pytest.raises(barcoderender.BarcodeError) as raised:
            barcoderender.render("code39", "HELLO", **options)
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert raised.value.status_name == "BR_ERROR_TOO_LARGE"
    assert peak < 1 << 20
    width, height = barcoderender.render("code39", "HELLO").size
    largest_margin = next(m for m in range(4100, 0, -1) if (width + 2 * m) * (height + 2 * m) <= 64 << 20)
    assert barcoderender.render("code39", "HELLO", margin=largest_margin).size == (
        width + 2 * largest_margin, height + 2 * largest_margin)


def test_without_a_face_symbols_with_characters_are_refused(tmp_path):
    config = tmp_path / "fonts.conf"
    config.write_text('<?xml version="1.0"?>\n<fontconfig><dir>' + str(tmp_path / "none") +
                      '</dir><cachedir>' + str(tmp_path / "fc") + '</cachedir></fontconfig>\n')
    code = ("import barcoderender\n"
            "print(barcoderender.text_face()[0])\n"
            "print(barcoderender.render('qr', 'hi').width > 0)\n"
            "try:\n"
            "    barcoderender.render('ean13', '400638133393')\n"
            "except barcoderender.NoFaceError as error:\n"
            "    print(error)\n")
    run = run_module(code, tmp_path, FONTCONFIG_FILE=str(config), XDG_CACHE_HOME=str(tmp_path / "cache"))
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines() == [
        "none", "True", "no font face loads for the printed text; install OCR-B (Debian package fonts-ocr-b)"]


def test_to_png_carries_the_dpi_and_renders_pixels():
    png = barcoderender.to_png("ean13", "400638133393", xdim="13mil", dpi=600)
    assert png.startswith(b"\x89PNG\r\n\x1a\n")
    image = Image.open(io.BytesIO(png))
    assert image.info["dpi"] == pytest.approx((600, 600), abs=0.01)
    rendered = barcoderender.render("ean13", "400638133393", xdim="13mil", dpi=600)
    assert image.convert("RGB").tobytes() == rendered.tobytes() and image.size == rendered.size
    # Sized in pixels alone, a PNG states no resolution.
    assert "dpi" not in Image.open(io.BytesIO(barcoderender.to_png("code39", "A", size=(200, 60)))).info


@pytest.mark.parametrize("write, start", [
    (barcoderender.to_svg, b"<?xml"),
    (barcoderender.to_pdf, b"%PDF-"),
    (barcoderender.to_eps, b"%!PS-Adobe-3.0 EPSF"),
])
def test_vector_documents(write, start):
    assert write("qr", "https://example.com/a", xdim="0.5mm").startswith(start)
    with pytest.raises(barcoderender.InvalidTextError):
        write("ean13", "4006381333932")


def test_a_complete_gtin_draws_its_number_and_a_wrong_check_digit_is_refused(tmp_path):
    image = barcoderender.render("ean13", "4006381333931", xdim="0.33mm")
    assert image.size == (452, 304)  # the tool's label: drawing and quiet zones
    png = tmp_path / "gtin.png"
    image.save(png)
    assert zbar(png) == "EAN-13:4006381333931"
    for options in ({}, {"lenient": True}):
        with pytest.raises(barcoderender.InvalidTextError, match="check digit 2 does not match, expected 1"):
            barcoderender.render("ean13", "4006381333932", **options)


def test_x_dimension_with_height_and_quiet_zones_in_modules():
    image = barcoderender.render("code39", "ABC-123", xdim="0.25mm", height="10mm", quiet_zone=0)
    assert image.height == 118  # 10 mm at 300 dpi
    assert narrowest_dark_run(image, image.height // 3) == 3
    wider = barcoderender.render("code39", "ABC-123", xdim="0.25mm", height="10mm", quiet_zone=20)
    assert wider.size == (image.width + 2 * 20 * 3, image.height)
    with pytest.raises(ValueError):
        barcoderender.render("code39", "A", height="tall")


def test_the_modules_version_is_the_librarys():
    assert barcoderender.__version__ == barcoderender.version()


def test_text_face_and_version():
    assert barcoderender.text_face() == ("requested", "OCR B")
    assert barcoderender.version() == "1.2.0"


def test_threads_render_at_once():
    results = [None] * 8

    def draw(index):
        results[index] = barcoderender.render("code39", f"THREAD {index}").tobytes()

    threads = [threading.Thread(target=draw, args=(i,)) for i in range(len(results))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for index, drawn in enumerate(results):
        assert drawn == barcoderender.render("code39", f"THREAD {index}").tobytes()


def run_module(code, cwd, **environment):
    """Runs code in an interpreter of its own, in a folder where no copy of the module is."""
    env = {key: value for key, value in os.environ.items() if key != "BARCODERENDER_LIBRARY"}
    env.update(environment)
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, cwd=cwd, check=False)


def test_the_environment_names_the_library_first(tmp_path):
    code = "import barcoderender; print(barcoderender.library_path()); barcoderender.version()"
    run = run_module(code, tmp_path, BARCODERENDER_LIBRARY="/nonexistent/libbarcoderender.so.1")
    assert run.stdout.splitlines()[0] == "/nonexistent/libbarcoderender.so.1"
    assert "OSError" in run.stderr


def test_the_build_copy_loads_the_builds_library(tmp_path):
    # BUILD/python/barcoderender/__init__.py, beside BUILD/src/host/libbarcoderender.so.1
    build = pathlib.Path(barcoderender.__file__).resolve().parents[2]
    run = run_module("import barcoderender, os; print(os.path.realpath(barcoderender.library_path()))", tmp_path)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == os.path.realpath(build / "src" / "host" / "libbarcoderender.so.1")


def test_without_a_recorded_path_the_loader_finds_the_library(tmp_path):
    package = tmp_path / "barcoderender"
    package.mkdir()
    shutil.copy(barcoderender.__file__, package / "__init__.py")
    library = pathlib.Path(barcoderender.library_path()).resolve()
    run = run_module("import barcoderender; print(barcoderender.library_path()); print(barcoderender.version())",
                     tmp_path, PYTHONPATH=str(tmp_path), LD_LIBRARY_PATH=str(library.parent))
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["libbarcoderender.so.1", "1.2.0"]


def test_add_ons_and_book_numbers_follow_the_request_fields():
    plain = barcoderender.render("ean13", "400638133393")
    with_add_on = barcoderender.render("ean13", "400638133393", add_on="12")
    assert with_add_on.width > plain.width
    assert barcoderender.render("ean13", "400638133393+12").tobytes() == with_add_on.tobytes()
    with pytest.raises(barcoderender.InvalidTextError, match="add-on"):
        barcoderender.render("ean13", "400638133393", add_on="123")
    book = barcoderender.render("ean13", "978-1-56581-231-4", input_form="isbn")
    assert book.size == plain.size
    with pytest.raises(ValueError):
        barcoderender.render("ean13", "978-1-56581-231-4", input_form="isbn13")


# Each layout keyword draws what the tool's option draws; the image differs from the
# label without it.
@pytest.mark.parametrize("symbology, text, keywords, arguments", [
    ("code39", "ABC", {"text_position": "none"}, ["--text-position", "none"]),
    ("code128", "Code 128", {"text_position": "above"}, ["--text-position", "above"]),
    ("itf14", "1540014128876", {"text_size": "2mm"}, ["--text-size", "2mm"]),
    ("code39", "ABC", {"no_start_stop_text": True}, ["--no-asterisks"]),
    ("ean13", "400638133393", {"bar_reduction": 1}, ["--bar-reduction", "1px"]),
    ("ean13", "400638133393", {"rotation": 90}, ["--rotate", "90"]),
])
def test_layout_keywords_draw_as_the_tools_options(tmp_path, symbology, text, keywords, arguments):
    tool = os.environ.get("BARCODE_RENDER_TOOL")
    if not tool:
        pytest.skip("BARCODE_RENDER_TOOL names no tool")
    out = tmp_path / "tool.png"
    subprocess.run([tool, "-s", symbology, "-t", text, "--xdim", "0.33mm", *arguments, "-o", str(out)], check=True,
                   capture_output=True)
    image = barcoderender.render(symbology, text, xdim="0.33mm", **keywords)
    expected = Image.open(out).convert("RGB")
    assert image.size == expected.size and image.tobytes() == expected.tobytes()
    assert image.tobytes() != barcoderender.render(symbology, text, xdim="0.33mm").tobytes()


# A layout the symbology cannot draw names the symbology and quotes the text as typed.
@pytest.mark.parametrize("symbology, text, keywords, reason", [
    ("ean13", "400-638133393", {"text_position": "above"},
     "text above is not drawn for EAN-13: its digits stand under the bars"),
    ("qr", "a\nb", {"text_position": "above"}, "text above is not drawn for QR Code, which prints no text"),
    ("code39", "ABC", {"text_size": "400px"}, "a text 400 pixels high does not fit the"),
    ("code39", "ABC", {"bar_reduction": "3px"}, "a bar reduction of 3 pixels would remove the narrowest bars"),
])
def test_a_layout_the_symbology_cannot_draw_is_refused_with_its_reason(symbology, text, keywords, reason):
    with pytest.raises(barcoderender.BarcodeError) as raised:
        barcoderender.to_png(symbology, text, **keywords)
    assert raised.value.status_name == "BR_ERROR_OUT_OF_RANGE"
    name = {"ean13": "EAN-13", "qr": "QR Code", "code39": "Code 39"}[symbology]
    assert str(raised.value).startswith(f"text {barcoderender._quoted(text)} for {name} ({reason}")


@pytest.mark.parametrize("keywords", [
    {"text_position": "over"}, {"rotation": 45}, {"rotation": True}, {"text_size": "big"},
    {"bar_reduction": "-1px"}, {"font": ""},
])
def test_malformed_layout_keywords_are_refused(keywords):
    with pytest.raises(ValueError):
        barcoderender.render("code39", "ABC", **keywords)


def test_strict_refuses_what_readers_refuse_and_lenient_stays():
    with pytest.warns(UserWarning, match="start/stop"):
        barcoderender.render("code39", "AB*C")
    with pytest.raises(barcoderender.InvalidTextError, match="text 'AB\\*C' for Code 39 is not valid: '\\*' at"):
        barcoderender.render("code39", "AB*C", strict=True)
    with pytest.warns(UserWarning):
        barcoderender.render("upca", "12345678901999", strict=False)
