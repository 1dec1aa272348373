#!/usr/bin/env python3
"""The tool, the Python module and a C host draw the same labels: for each case, the
tool's PNG, to_png's and the C host's (br_label_write) have the same size and pixels, and
the tool's SVG is byte for byte to_svg's and the C host's (br_label_write_fd).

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
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
