#!/usr/bin/env python3
"""A host program in Python: loads the installed shared library with ctypes, draws into
its own buffers, writes PNGs and has zbarimg decode them.

Usage: host.py LIBRARY SCRATCH_DIR
Exits 0 when every check passed; prints each failure and exits 1 otherwise."""

import ctypes
import pathlib
import struct
import subprocess
import sys
import zlib

BR_OK = 0
BR_ERROR_BUFFER_TOO_SMALL = -3
BR_ERROR_BAD_STRIDE = -4
BR_ERROR_BAD_INDEX = -6
BR_ERROR_TOO_LARGE = -8
BR_MAX_TEXT_LENGTH = 1 << 20
UPC_A, CODE_39, QR_CODE = 0, 5, 7
WHITE = 0x00FFFFFF


class Rect(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in ("left", "top", "right", "bottom")]


class Settings(ctypes.Structure):
    _fields_ = [
        ("extraA", ctypes.c_int32),
        ("extraB", ctypes.c_int32),
        ("extraC", ctypes.c_int32),
        ("symbology", ctypes.c_int32),
        ("extraD", ctypes.c_int32),
        ("barColor", ctypes.c_uint32),
        ("backColor", ctypes.c_uint32),
        ("extraE", ctypes.c_int32),
        ("skipBackground", ctypes.c_int32),
        ("extraF", ctypes.c_int32),
        ("extraG", ctypes.c_int32),
        ("text", ctypes.c_char_p),
        ("textLength", ctypes.c_int32),
    ]


MESSAGE_HANDLER = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_char_p)


def load(path):
    lib = ctypes.CDLL(str(path))
    signatures = {
        "br_renderer_create": (ctypes.c_void_p, []),
        "br_renderer_destroy": (None, [ctypes.c_void_p]),
        "br_draw": (ctypes.c_int32, [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32,
                                     ctypes.c_int32, ctypes.POINTER(Rect), ctypes.POINTER(Settings)]),
        "br_renderer_text": (ctypes.c_int32, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32]),
        "br_symbology_count": (ctypes.c_int32, [ctypes.c_void_p]),
        "br_symbology_name": (ctypes.c_int32, [ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]),
        "br_default_text": (ctypes.c_int32, [ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32]),
        "br_is_valid_text": (ctypes.c_int32, [ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]),
        "br_increment_text": (ctypes.c_int32, [ctypes.c_char_p, ctypes.c_int32, ctypes.c_uint32, ctypes.c_int32,
                                               ctypes.c_char_p, ctypes.c_int32]),
        "br_set_message_handler": (ctypes.c_int32, [MESSAGE_HANDLER, ctypes.c_void_p]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


def read_text(call):
    """Calls an entry point that writes a text: first a size query, then the real call."""
    length = call(None, 0)
    if length < 0:
        return length
    buffer = ctypes.create_string_buffer(length + 1)
    written = call(buffer, len(buffer))
    return buffer.raw[:written] if written >= 0 else written


class Image:
    """32-bit pixels in memory the host owns, bytes R, G, B, A."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.stride = width * 4
        self.buffer = (ctypes.c_uint32 * (width * height))()

    def draw(self, lib, renderer, symbology, text, stride=None, rect=None, text_length=None):
        data = text.encode()
        settings = Settings(symbology=symbology, backColor=WHITE, text=data,
                            textLength=len(data) if text_length is None else text_length)
        rect = Rect(0, 0, self.width, self.height) if rect is None else rect
        return lib.br_draw(renderer, self.buffer, self.width, self.height,
                           self.stride if stride is None else stride, ctypes.byref(rect), ctypes.byref(settings))

    def rows(self):
        raw = bytes(self.buffer)
        for y in range(self.height):
            yield raw[y * self.stride:(y + 1) * self.stride]

    def write_png(self, path):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
        scanlines = b"".join(b"\x00" + row for row in self.rows())
        path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(scanlines))
                         + chunk(b"IEND", b""))


def decode(path):
    result = subprocess.run(["zbarimg", "--nodbus", "-q", "-Supca.enable", "-Scode39.enable", str(path)],
                            capture_output=True, text=True, check=False)
    return result.stdout.strip()


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}: got {actual!r}, expected {expected!r}")


def check_symbols(lib, renderer, scratch, checks):
    for symbology, text, written_back, expected in [
        (UPC_A, "12345678901", b"12345678901", "UPC-A:123456789012"),
        (CODE_39, "HOST-39", b"HOST-39", "CODE-39:HOST-39"),
        (QR_CODE, "host QR", b"host QR", "QR-Code:host QR"),
    ]:
        image = Image(320, 120)
        checks.equal(f"draw of {text}", image.draw(lib, renderer, symbology, text), BR_OK)
        checks.equal(f"text after the draw of {text}",
                     read_text(lambda out, size: lib.br_renderer_text(renderer, out, size)), written_back)
        png = scratch / f"python-{symbology}.png"
        image.write_png(png)
        checks.equal(f"zbarimg of {png.name}", decode(png), expected)


def check_refusals(lib, renderer, checks):
    image = Image(200, 80)
    ctypes.memset(image.buffer, 0x5A, ctypes.sizeof(image.buffer))
    before = bytes(image.buffer)
    checks.equal("stride one pixel short", image.draw(lib, renderer, UPC_A, "12345678901", stride=image.stride - 4),
                 BR_ERROR_BAD_STRIDE)
    checks.equal("buffer after the refused draw", bytes(image.buffer) == before, True)
    checks.equal("rectangle beyond the image bound",
                 image.draw(lib, renderer, UPC_A, "12345678901", rect=Rect(0, 0, 20000, 20000)), BR_ERROR_TOO_LARGE)
    # The length alone is judged: the 11 bytes behind it are never read.
    checks.equal("text beyond the limit",
                 image.draw(lib, renderer, UPC_A, "12345678901", text_length=BR_MAX_TEXT_LENGTH + 1),
                 BR_ERROR_TOO_LARGE)
    checks.equal("buffer after the draws too large", bytes(image.buffer) == before, True)

    small = ctypes.create_string_buffer(4)
    small.raw = b"cana"
    checks.equal("name into 4 bytes", lib.br_symbology_name(renderer, UPC_A, small, len(small)),
                 BR_ERROR_BUFFER_TOO_SMALL)
    checks.equal("buffer after the refused name", small.raw, b"cana")


def check_catalogue_and_text(lib, renderer, checks):
    count = lib.br_symbology_count(renderer)
    checks.equal("symbology count", count, 11)
    names = [read_text(lambda out, size, i=i: lib.br_symbology_name(renderer, i, out, size)) for i in range(count)]
    checks.equal("distinct non-empty names", len({name for name in names if isinstance(name, bytes) and name}), count)
    checks.equal("UPC-E and EAN-8 share a default text",
                 read_text(lambda out, size: lib.br_default_text(renderer, 1, out, size)),
                 read_text(lambda out, size: lib.br_default_text(renderer, 3, out, size)))
    checks.equal("11 digits valid for UPC-A", lib.br_is_valid_text(b"12345678901", 11, UPC_A), 1)
    checks.equal("a comma invalid for Code 39", lib.br_is_valid_text(b"A,B", 3, CODE_39), 0)
    checks.equal("next UPC-A number",
                 read_text(lambda out, size: lib.br_increment_text(b"00000000099", 11, 1, UPC_A, out, size)),
                 b"00000000100")


def check_message_handler(lib, renderer, checks):
    messages = []
    handler = MESSAGE_HANDLER(lambda context, message: messages.append((context, message)))
    checks.equal("installing a handler", lib.br_set_message_handler(handler, 1234), BR_OK)
    out = ctypes.create_string_buffer(b"unchanged", 16)
    checks.equal("name of index 11", lib.br_symbology_name(renderer, 11, out, len(out)), BR_ERROR_BAD_INDEX)
    checks.equal("buffer after index 11", out.value, b"unchanged")
    checks.equal("messages shown", len(messages), 1)
    checks.equal("context passed through", messages[0][0] if messages else None, 1234)
    checks.equal("restoring the default handler", lib.br_set_message_handler(MESSAGE_HANDLER(), None), BR_OK)


def main():
    library, scratch = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    lib = load(library)
    checks = Checks()
    renderer = lib.br_renderer_create()
    if not renderer:
        print("br_renderer_create gave NULL")
        return 1
    try:
        check_symbols(lib, renderer, scratch, checks)
        check_refusals(lib, renderer, checks)
        check_catalogue_and_text(lib, renderer, checks)
        check_message_handler(lib, renderer, checks)
    finally:
        lib.br_renderer_destroy(renderer)
    for failure in checks.failures:
        print("FAIL", failure)
    print(f"python host: {'ok' if not checks.failures else f'{len(checks.failures)} failure(s)'}")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
