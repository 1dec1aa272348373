#!/usr/bin/env python3
"""The tool, the Python module and a C host draw the same labels: for each case, the
tool's PNG, to_png's and the C host's (br_label_write) have the same size and pixels, and
the tool's SVG is byte for byte to_svg's and the C host's (br_label_write_fd). Each
layout option, given to the three as the tool's option, Python's keyword and the
request's field, changes the label from the one without it.

Usage: same-labels.py TOOL C_HOST SCRATCH_DIR (with barcoderender importable)
Exits 0 when every case agrees; prints each difference and exits 1 otherwise."""

import io
import pathlib
import subprocess
import sys

from PIL import Image

import barcoderender

CASES = [  # symbology, text, X dimension in mm, dpi
    (2, "4006381333931", "0.33", 300),
    (5, "ABC-123", "0.25", 300),
    (7, "https://example.com/a", "0.5", 300),
    (9, "A40156B", "0.3", 300),
]

LAYOUT_CASES = [  # symbology, text, the tool's options, Python's keywords, the C request's fields
    (5, "ABC-123", ["--text-position", "none"], {"text_position": "none"}, ["text_position=1"]),
    (11, "Code 128", ["--text-position", "above"], {"text_position": "above"}, ["text_position=2"]),
    (13, "1540014128876", ["--text-size", "2mm"], {"text_size": "2mm"}, ["text_size_mm=2"]),
    (5, "ABC-123", ["--text-size", "30px"], {"text_size": "30px"}, ["text_size_pixels=30"]),
    (2, "4006381333931", ["--font", "DejaVu Sans Mono"], {"font": "DejaVu Sans Mono"}, ["font=DejaVu Sans Mono"]),
    (5, "ABC-123", ["--no-asterisks"], {"no_start_stop_text": True}, ["no_start_stop_text=1"]),
    (2, "4006381333931", ["--bar-reduction", "1px"], {"bar_reduction": "1px"}, ["bar_reduction_pixels=1"]),
    (12, "(01)09506000134352", ["--bar-reduction", "50um"], {"bar_reduction": "50um"}, ["bar_reduction_mm=0.05"]),
    (2, "4006381333931", ["--rotate", "270"], {"rotation": 270}, ["rotation=270"]),
]
LAYOUT_XDIM, LAYOUT_DPI = "0.33", 300


def strict_refusals(tool: str, c_host: str, scratch: pathlib.Path) -> list:
    """A '*' inside Code 39 is drawn with a warning, and refused under strict by all three."""
    failures = []
    tool_run = subprocess.run([tool, "-s", "5", "-t", "AB*C", "--strict", "-o", str(scratch / "strict.png")],
                              capture_output=True)
    c_run = subprocess.run([c_host, "5", "AB*C", "0.33", "300", str(scratch / "strict-c.png"),
                            str(scratch / "strict-c.svg"), "strict=1"], capture_output=True)
    try:
        barcoderender.to_png(5, "AB*C", strict=True)
        python_refused = False
    except barcoderender.InvalidTextError as refusal:
        python_refused = "'AB*C' for Code 39" in str(refusal)
    if tool_run.returncode != 1 or c_run.returncode == 0 or not python_refused:
        failures.append(f"strict: tool exit {tool_run.returncode}, C exit {c_run.returncode}, "
                        f"Python refused naming the text and symbology: {python_refused}")
    return failures


def layout_failures(tool: str, c_host: str, scratch: pathlib.Path) -> list:
    failures = []
    for number, (symbology, text, option, keywords, fields) in enumerate(LAYOUT_CASES):
        name = f"layout-{number}-{symbology}"
        files = {kind: scratch / f"{name}-{kind}" for kind in ("tool.png", "tool.svg", "plain.png", "c.png", "c.svg")}
        common = [tool, "-s", str(symbology), "-t", text, "--xdim", f"{LAYOUT_XDIM}mm", "--dpi", str(LAYOUT_DPI)]
        subprocess.run(common + ["-o", str(files["plain.png"])], check=True, capture_output=True)
        for kind in ("png", "svg"):
            subprocess.run(common + option + ["-o", str(files[f"tool.{kind}"])], check=True, capture_output=True)
        subprocess.run([c_host, str(symbology), text, LAYOUT_XDIM, str(LAYOUT_DPI), str(files["c.png"]),
                        str(files["c.svg"])] + fields, check=True)
        tool_png = pixels(files["tool.png"].read_bytes())
        python_png = pixels(barcoderender.to_png(symbology, text, xdim=f"{LAYOUT_XDIM}mm", dpi=LAYOUT_DPI,
                                                 **keywords))
        c_png = pixels(files["c.png"].read_bytes())
        if not tool_png == python_png == c_png:
            failures.append(f"{name} {option}: PNG sizes tool {tool_png[0]}, Python {python_png[0]}, "
                            f"C {c_png[0]}; pixels equal: Python {tool_png[1] == python_png[1]}, "
                            f"C {tool_png[1] == c_png[1]}")
        python_svg = barcoderender.to_svg(symbology, text, xdim=f"{LAYOUT_XDIM}mm", dpi=LAYOUT_DPI, **keywords)
        if not files["tool.svg"].read_bytes() == python_svg == files["c.svg"].read_bytes():
            failures.append(f"{name} {option}: the SVG documents differ")
        if tool_png == pixels(files["plain.png"].read_bytes()):
            failures.append(f"{name} {option}: the label is the one without the option")
        print(f"{name} {' '.join(option)}: {tool_png[0][0]}x{tool_png[0][1]} PNG")
    return failures


def pixels(png: bytes):
    image = Image.open(io.BytesIO(png))
    return image.size, image.convert("RGBA").tobytes()


def main() -> int:
    tool, c_host, scratch = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    failures = []
    for symbology, text, xdim, dpi in CASES:
        name = f"{symbology}-{xdim}"
        files = {kind: scratch / f"{name}-{kind}" for kind in ("tool.png", "tool.svg", "c.png", "c.svg")}
        for kind in ("png", "svg"):
            subprocess.run([tool, "-s", str(symbology), "-t", text, "--xdim", f"{xdim}mm", "--dpi", str(dpi),
                            "-o", str(files[f"tool.{kind}"])], check=True, capture_output=True)
        subprocess.run([c_host, str(symbology), text, xdim, str(dpi), str(files["c.png"]), str(files["c.svg"])],
                       check=True)
        tool_png = pixels(files["tool.png"].read_bytes())
        python_png = pixels(barcoderender.to_png(symbology, text, xdim=f"{xdim}mm", dpi=dpi))
        c_png = pixels(files["c.png"].read_bytes())
        if not tool_png == python_png == c_png:
            failures.append(f"{name}: PNG sizes tool {tool_png[0]}, Python {python_png[0]}, C {c_png[0]}; "
                            f"pixels equal: Python {tool_png[1] == python_png[1]}, C {tool_png[1] == c_png[1]}")
        tool_svg = files["tool.svg"].read_bytes()
        python_svg = barcoderender.to_svg(symbology, text, xdim=f"{xdim}mm", dpi=dpi)
        if not tool_svg == python_svg == files["c.svg"].read_bytes():
            failures.append(f"{name}: the SVG documents differ (tool {len(tool_svg)} bytes, Python "
                            f"{len(python_svg)}, C {files['c.svg'].stat().st_size})")
        print(f"{name}: {tool_png[0][0]}x{tool_png[0][1]} PNG, {len(tool_svg)}-byte SVG")
    failures += layout_failures(tool, c_host, scratch)
    failures += strict_refusals(tool, c_host, scratch)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
