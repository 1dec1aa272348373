"""The module as cmake --install leaves it under a prefix: found on PYTHONPATH alone, it
loads the library installed beside it (the host integration test names that one in
BARCODERENDER_EXPECTED_LIBRARY) and draws symbols a reader decodes."""

import os
import pathlib
import subprocess

import pytest

import barcoderender


def test_loads_the_library_the_install_recorded():
    assert "BARCODERENDER_LIBRARY" not in os.environ
    expected = os.environ["BARCODERENDER_EXPECTED_LIBRARY"]
    assert barcoderender.library_path() == expected
    assert pathlib.Path(barcoderender.__file__).resolve().is_relative_to(
        pathlib.Path(expected).resolve().parent.parent)
    assert barcoderender.version() == "1.2.0"


def test_ean13_at_a_third_of_a_millimetre_decodes(tmp_path):
    image = barcoderender.render("ean13", "4006381333931", xdim="0.33mm")
    assert image.info["dpi"] == (300, 300)
    # 0.33 mm at 300 dpi rounds to 4 pixels per module: 113 modules with the quiet zones.
    assert image.size == (452, 304)
    png = tmp_path / "ean13.png"
    image.save(png)
    decoded = subprocess.run(["zbarimg", "--nodbus", "-q", str(png)], capture_output=True, text=True, check=False)
    assert decoded.stdout.strip() == "EAN-13:4006381333931"


def test_a_bad_text_raises_naming_its_position():
    with pytest.raises(barcoderender.InvalidTextError, match="at position 5") as raised:
        barcoderender.render("ean13", "4006x8133393")
    assert raised.value.position == 5
