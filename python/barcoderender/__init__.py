"""Barcodes drawn by the barcoderender library, as Pillow images.

    >>> import barcoderender
    >>> image = barcoderender.render("ean13", "400638133393", xdim="0.33mm")
    >>> image.save("ean13.png", dpi=image.info["dpi"])

Everything goes through the library's C interface (libbarcoderender.so.1) with ctypes.
The library is looked for, in this order:

1. the path in the environment variable BARCODERENDER_LIBRARY;
2. the path ``cmake --install`` recorded beside this module (or the build's own
   library, for the copy of this module in a build tree);
3. ``libbarcoderender.so.1`` through the dynamic loader (LD_LIBRARY_PATH, ld.so.cache).

A module installed with ``pip install python/`` has no recorded path: it finds the
library through BARCODERENDER_LIBRARY or the dynamic loader (a library installed under
/usr/local/lib is found once ``ldconfig`` has run; elsewhere set LD_LIBRARY_PATH).

Symbologies are named by their number or by the short name the library gives them
(``symbologies()`` lists them). Texts are ``str`` (encoded as UTF-8) or ``bytes``;
positions in them count bytes from 1. Colours are ``"RRGGBB"`` strings. Functions
added since 1.1 take ``(symbology, text, ...)`` in that order (``check``, ``increment``);
the older ones keep theirs.
"""

from __future__ import annotations

import ctypes
import functools
import io
import math
import os
import re
import struct
import threading
import warnings
from typing import Callable, List, NamedTuple, Optional, Tuple, Union

from PIL import Image

__version__ = "1.2.0"

__all__ = [
    "BarcodeError",
    "InvalidTextError",
    "MAX_IMAGE_PIXELS",
    "NoFaceError",
    "check",
    "increment",
    "encoded_data",
    "Symbology",
    "TextProblem",
    "is_valid",
    "library_path",
    "module_width_for",
    "next_text",
    "render",
    "symbologies",
    "symbol_size",
    "text_face",
    "to_png",
    "version",
]

SymbologyName = Union[int, str]
Text = Union[str, bytes]

# br_error, as the header numbers them.
_STATUS_NAMES = {
    -1: "BR_ERROR_NULL_POINTER",
    -2: "BR_ERROR_NEGATIVE_SIZE",
    -3: "BR_ERROR_BUFFER_TOO_SMALL",
    -4: "BR_ERROR_BAD_STRIDE",
    -5: "BR_ERROR_MISALIGNED",
    -6: "BR_ERROR_BAD_INDEX",
    -7: "BR_ERROR_INTERNAL",
    -8: "BR_ERROR_TOO_LARGE",
    -9: "BR_ERROR_BUSY",
    -10: "BR_ERROR_OUT_OF_RANGE",
    -11: "BR_ERROR_NO_SYMBOL",
}
_BAD_INDEX = -6
_TOO_LARGE = -8
_NO_SYMBOL_KIND = 4  # BR_TEXT_NO_SYMBOL
# BR_MAX_IMAGE_PIXELS: the library draws no image larger, and neither does this module.
MAX_IMAGE_PIXELS = 64 << 20
_INT32_MAX = (1 << 31) - 1
_FACE_KINDS = {0: "none", 1: "requested", 2: "fallback"}

DEFAULT_MODULE_WIDTH = 3
_MM_PER_INCH = 25.4
_MM_PER_UNIT = {"mm": 1.0, "mil": _MM_PER_INCH / 1000, "in": _MM_PER_INCH}
_XDIM = re.compile(r"\s*(\d+(?:\.\d*)?|\.\d+)\s*(mm|mil|in)\s*", re.IGNORECASE)
_COLOUR = re.compile(r"#?([0-9A-Fa-f]{6})")


class BarcodeError(Exception):
    """A call into the library failed, or would have: ``status`` is its br_error code
    (negative), ``status_name`` the code's name, e.g. ``BR_ERROR_NO_SYMBOL``, and the
    message says what was asked and the library's sentence for the status."""

    def __init__(self, status: int, what: str) -> None:
        self.status = status
        self.status_name = _STATUS_NAMES.get(status, f"status {status}")
        super().__init__(f"{what}: {_lib().br_status_message(status).decode()} ({self.status_name})")


class NoFaceError(RuntimeError):
    """No font face loads, so a symbol that prints its characters cannot be drawn with
    them; the command-line tool refuses it too."""


class TextProblem(NamedTuple):
    """Why the library refuses a text for a symbology: ``kind`` is a
    br_text_problem_kind (1 wrong length, 2 bad character, 3 missing prefix),
    ``position`` the 1-based byte position concerned (0 when not about one byte), and
    ``reason`` the words barcode-render --check uses."""

    kind: int
    position: int
    reason: str

    def __str__(self) -> str:
        return self.reason


class InvalidTextError(BarcodeError, ValueError):
    """A strict call was given a text its symbology refuses. ``status`` is the problem's
    kind (positive, unlike the library's error codes), ``problem`` the whole
    TextProblem and ``position`` its byte position (0 when not about one byte)."""

    def __init__(self, text: Text, symbology: int, problem: TextProblem) -> None:
        self.problem = problem
        self.position = problem.position
        self.status = problem.kind
        self.status_name = "invalid text"
        ValueError.__init__(self, f"{_about(text, symbology)} is not valid: {problem.reason}")


class Symbology(NamedTuple):
    number: int
    short_name: str  # empty for a symbology without a symbol
    display_name: str
    sample: str


class _Rect(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in ("left", "top", "right", "bottom")]


class _Settings(ctypes.Structure):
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


_i32 = ctypes.c_int32
_p_i32 = ctypes.POINTER(ctypes.c_int32)
_char_p = ctypes.c_char_p
_void_p = ctypes.c_void_p
_SIGNATURES = {
    "br_version": (_char_p, []),
    "br_status_message": (_char_p, [_i32]),
    "br_renderer_create": (_void_p, []),
    "br_renderer_destroy": (None, [_void_p]),
    "br_draw": (_i32, [_void_p, _void_p, _i32, _i32, _i32, ctypes.POINTER(_Rect), ctypes.POINTER(_Settings)]),
    "br_symbology_count": (_i32, [_void_p]),
    "br_symbology_name": (_i32, [_void_p, _i32, _char_p, _i32]),
    "br_default_text": (_i32, [_void_p, _i32, _char_p, _i32]),
    "br_symbology_short_name": (_i32, [_i32, _char_p, _i32]),
    "br_increment_text": (_i32, [_char_p, _i32, ctypes.c_uint32, _i32, _char_p, _i32]),
    "br_symbol_size": (_i32, [_i32, _char_p, _i32, _i32, _p_i32, _p_i32]),
    "br_text_problem": (_i32, [_char_p, _i32, _i32, _p_i32, _char_p, _i32]),
    "br_text_face": (_i32, [_char_p, _i32, _p_i32]),
    "br_encoded_data": (_i32, [_void_p, _i32, _char_p, _i32, _char_p, _i32, _char_p, _i32]),
}

_loaded: Optional[Tuple[str, ctypes.CDLL]] = None
_loading = threading.Lock()


def library_path() -> str:
    """The library this module loads (or would load), by the order in the module's
    description."""
    given = os.environ.get("BARCODERENDER_LIBRARY")
    if given:
        return given
    try:
        from . import _libpath  # written by cmake --install, or by the build for its copy
    except ImportError:
        return "libbarcoderender.so.1"
    return _libpath.LIBRARY


def _lib() -> ctypes.CDLL:
    global _loaded
    with _loading:
        if _loaded is None:
            path = library_path()
            library = ctypes.CDLL(path)
            for name, (result, arguments) in _SIGNATURES.items():
                function = getattr(library, name)
                function.restype = result
                function.argtypes = arguments
            _loaded = (path, library)
        return _loaded[1]


def _checked(status: int, what: str) -> int:
    if status < 0:
        raise BarcodeError(status, what)
    return status


def _read_text(call: Callable[[Optional[ctypes.Array], int], int], what: str) -> bytes:
    """A text out of the library: a size query, then a buffer of that size."""
    length = _checked(call(None, 0), what)
    buffer = ctypes.create_string_buffer(length + 1)
    written = _checked(call(buffer, len(buffer)), what)
    return buffer.raw[:written]


def _as_bytes(text: Text) -> bytes:
    if isinstance(text, bytes):
        return text
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    raise TypeError(f"a text is str or bytes, not {type(text).__name__}")


class _Renderer:
    """A renderer of the calling thread's own for one piece of work: renderers serve one
    call at a time."""

    def __init__(self) -> None:
        self.lib = _lib()
        self.handle = self.lib.br_renderer_create()
        if not self.handle:
            raise MemoryError("br_renderer_create gave NULL")

    def __enter__(self) -> "_Renderer":
        return self

    def __exit__(self, *_: object) -> None:
        self.lib.br_renderer_destroy(self.handle)


def version() -> str:
    """The library's version, e.g. "1.2.0"."""
    return _lib().br_version().decode()


def symbologies() -> List[Symbology]:
    """Every symbology of the library's catalogue, in catalogue order."""
    return list(_catalogue())


@functools.lru_cache(maxsize=None)
def _catalogue() -> Tuple[Symbology, ...]:
    with _Renderer() as renderer:
        lib, handle = renderer.lib, renderer.handle
        count = _checked(lib.br_symbology_count(handle), "br_symbology_count")
        return tuple(
            Symbology(
                number,
                _read_text(lambda out, size: lib.br_symbology_short_name(number, out, size), "short name").decode(),
                _read_text(lambda out, size: lib.br_symbology_name(handle, number, out, size), "name").decode(),
                _read_text(lambda out, size: lib.br_default_text(handle, number, out, size), "sample").decode(
                    "utf-8", "surrogateescape"),
            )
            for number in range(count)
        )


def _symbology_number(symbology: SymbologyName) -> int:
    """A catalogue number, checked against the catalogue before it reaches a 32-bit
    argument; a name, case-insensitively, among the library's short names."""
    if isinstance(symbology, bool):
        raise TypeError("a symbology is a number or a short name")
    if isinstance(symbology, str) and symbology.strip().isdigit():
        symbology = int(symbology)
    catalogue = _catalogue()
    if isinstance(symbology, int):
        if not 0 <= symbology < len(catalogue):
            raise BarcodeError(_BAD_INDEX, f"symbology {symbology}")
        return symbology
    if not isinstance(symbology, str):
        raise TypeError(f"a symbology is a number or a short name, not {type(symbology).__name__}")
    wanted = symbology.strip().lower()
    for entry in catalogue:
        if entry.short_name and entry.short_name.lower() == wanted:
            return entry.number
    names = ", ".join(entry.short_name for entry in catalogue if entry.short_name)
    raise ValueError(f"unknown symbology {symbology!r}; the library knows {names}")


def _quoted(text: Text) -> str:
    """The text as the user typed it, in quotes: bytes that are not UTF-8 and control
    characters show as escapes, so that a message stays one line of plain text."""
    typed = text.decode("utf-8", "surrogateescape") if isinstance(text, bytes) else text
    shown = []
    for character in typed:
        code = ord(character)
        if 0xDC80 <= code <= 0xDCFF:  # a byte surrogateescape kept
            shown.append(f"\\x{code - 0xDC00:02x}")
        elif code < 0x20 or code == 0x7F:
            shown.append(f"\\x{code:02x}")
        else:
            shown.append(character)
    return "'" + "".join(shown) + "'"


def _about(text: Text, number: int) -> str:
    """"text '…' for EAN-13": what a message is about."""
    return f"text {_quoted(text)} for {_catalogue()[number].display_name}"


def _text_problem(data: bytes, number: int) -> Optional[TextProblem]:
    lib = _lib()
    position = ctypes.c_int32()
    reason = ctypes.create_string_buffer(256)
    kind = _checked(lib.br_text_problem(data, len(data), number, ctypes.byref(position), reason, len(reason)),
                    "br_text_problem")
    return TextProblem(kind, position.value, reason.value.decode()) if kind else None


def check(symbology: SymbologyName, text: Text) -> Tuple[bool, Optional[TextProblem]]:
    """Whether the symbology draws the text as it is: ``(True, None)``, or ``(False,
    problem)`` with the problem's kind, position and reason. A text the symbology holds
    no symbol of (an empty QR Code text, or one over 2,331 bytes) is not valid, as
    drawing it fails."""
    problem = _text_problem(_as_bytes(text), _symbology_number(symbology))
    return problem is None, problem


def is_valid(text: Text, symbology: SymbologyName) -> Tuple[bool, Optional[TextProblem]]:
    """check(symbology, text), in this function's older order of arguments."""
    return check(symbology, text)


def increment(symbology: SymbologyName, text: Text, step: int = 1) -> Text:
    """The text of the symbol ``step`` numbers on in a numbered series (see the
    library's numbering rules); bytes for bytes, str for str."""
    if isinstance(step, bool) or not isinstance(step, int) or not 0 <= step < 1 << 32:
        raise ValueError("step is a whole number from 0 to 4294967295")
    data = _as_bytes(text)
    number = _symbology_number(symbology)
    lib = _lib()
    following = _read_text(
        lambda out, size: lib.br_increment_text(data, len(data), step, number, out, size),
        f"numbering {_about(text, number)}")
    return following if isinstance(text, bytes) else following.decode("utf-8", "surrogateescape")


def next_text(text: Text, step: int, symbology: SymbologyName) -> Text:
    """increment(symbology, text, step), in this function's older order of arguments."""
    return increment(symbology, text, step)


def text_face() -> Tuple[str, str]:
    """The face the human-readable characters are drawn with: ``(kind, family)``, kind
    one of "requested" (OCR-B), "fallback" (OCR-B is not installed; family names the face
    used) and "none" (no face loads; symbols are drawn without their characters)."""
    lib = _lib()
    kind = ctypes.c_int32()
    family = _read_text(lambda out, size: lib.br_text_face(out, size, ctypes.byref(kind)), "br_text_face")
    return _FACE_KINDS.get(kind.value, str(kind.value)), family.decode("utf-8", "replace")


def module_width_for(xdim: str, dpi: int = 300) -> int:
    """Pixels per module for a module width such as "0.33mm", "13mil" or "0.013in" at
    dpi dots per inch: rounded to the nearest whole pixel, at least 1."""
    match = _XDIM.fullmatch(xdim) if isinstance(xdim, str) else None
    if match is None:
        raise ValueError(f"malformed module width {xdim!r} (use e.g. 0.33mm, 13mil or 0.013in)")
    if dpi <= 0:
        raise ValueError("dpi is a positive number")
    millimetres = float(match.group(1)) * _MM_PER_UNIT[match.group(2).lower()]
    return max(1, math.floor(millimetres * dpi / _MM_PER_INCH + 0.5))


def symbol_size(symbology: SymbologyName, text: Text, module_width: int = DEFAULT_MODULE_WIDTH) -> Tuple[int, int]:
    """The smallest (width, height) in pixels that draws the symbol of text at
    module_width pixels per module."""
    return _symbol_size(_symbology_number(symbology), text, module_width)


def _symbol_size(number: int, text: Text, module_width: int) -> Tuple[int, int]:
    if isinstance(module_width, bool) or not isinstance(module_width, int) or not 1 <= module_width <= _INT32_MAX:
        raise ValueError(f"module width is a whole number of pixels from 1 to {_INT32_MAX}, not {module_width!r}")
    data = _as_bytes(text)
    width, height = ctypes.c_int32(), ctypes.c_int32()
    _checked(_lib().br_symbol_size(number, data, len(data), module_width, ctypes.byref(width), ctypes.byref(height)),
             f"{_about(text, number)} at module width {module_width}")
    return width.value, height.value


def _largest_fitting(number: int, data: Text, width: int, height: int) -> Tuple[int, int]:
    """The symbol's size at the widest module width that fits width x height. A symbol
    grows at least in proportion to its module width, so the proportion bounds it."""
    smallest = _symbol_size(number, data, 1)
    if smallest[0] > width or smallest[1] > height:
        raise ValueError(f"a size of {width}x{height} is smaller than the smallest drawing of this text, "
                         f"{smallest[0]}x{smallest[1]}")
    module = min(width // smallest[0], height // smallest[1])
    while module > 1:
        size = _symbol_size(number, data, module)
        if size[0] <= width and size[1] <= height:
            return size
        module -= 1
    return smallest


def _colour(value: str, what: str) -> int:
    """"RRGGBB" as the library's 0x00BBGGRR."""
    match = _COLOUR.fullmatch(value) if isinstance(value, str) else None
    if match is None:
        raise ValueError(f"malformed {what} colour {value!r} (use RRGGBB, e.g. 000000)")
    red, green, blue = bytes.fromhex(match.group(1))
    return blue << 16 | green << 8 | red


def _size_argument(size: Tuple[int, int]) -> Tuple[int, int]:
    try:
        width, height = (int(value) for value in size)
    except (TypeError, ValueError):
        raise ValueError(f"size is (width, height) in pixels, not {size!r}") from None
    if width <= 0 or height <= 0:
        raise ValueError(f"size {width}x{height} is not positive")
    _check_image_bound(width, height)
    return width, height


def _check_image_bound(width: int, height: int) -> None:
    """Refuses, before anything is allocated, an image the library would not draw."""
    if width * height > MAX_IMAGE_PIXELS:
        raise BarcodeError(_TOO_LARGE, f"an image of {width}x{height} pixels")


def _check_face(number: int, data: bytes) -> None:
    """As the command-line tool: no face for a symbol that prints characters is an
    error, a face other than OCR-B a warning."""
    kind, family = text_face()
    if kind == "requested" or not encoded_data(number, data)[1]:
        return
    if kind == "none":
        raise NoFaceError("no font face loads for the printed text; install OCR-B (Debian package fonts-ocr-b)")
    warnings.warn(f"OCR-B is not installed; text drawn with {family}", stacklevel=3)


def render(symbology: SymbologyName, text: Text, *, size: Optional[Tuple[int, int]] = None,
           xdim: Optional[str] = None, dpi: int = 300, bar: str = "000000", back: str = "FFFFFF",
           transparent: bool = False, margin: int = 0, strict: bool = True) -> Image.Image:
    """Draws the symbol of text.

    size: (width, height) of the drawing in pixels. The symbol is drawn at the widest
        whole module width whose symbol fits, as high as the size and centred across it;
        a size smaller than the symbol at one pixel per module raises ValueError.
        None: the smallest drawing at the module width xdim gives, or at 3 pixels.
    xdim: the module width, e.g. "0.33mm", "13mil", "0.013in", at dpi dots per inch
        (rounded to whole pixels, at least 1); not together with size.
    dpi: recorded in the image's info["dpi"] (pass it on to save for the file to carry it).
    bar, back: colours as "RRGGBB".
    transparent: the background is left transparent (an RGBA image; otherwise RGB).
    margin: pixels of background around the drawing on every side.
    strict: a text the symbology does not take as it is raises InvalidTextError naming
        the problem and its position; False draws what the library makes of it, with a
        warning naming the data encoded. A text no symbol holds (an empty QR Code text)
        raises InvalidTextError either way.
    Library failures raise BarcodeError with the library's status, as does an image
    beyond MAX_IMAGE_PIXELS (with its margin), before anything is allocated. With no
    font face loadable, a symbol that prints its characters raises NoFaceError.
    """
    if size is not None and xdim is not None:
        raise ValueError("give size or xdim, not both")
    if isinstance(margin, bool) or not isinstance(margin, int) or margin < 0:
        raise ValueError("margin is a whole number of pixels, at least 0")
    if isinstance(dpi, bool) or not isinstance(dpi, (int, float)) or not dpi > 0:
        raise ValueError("dpi is a positive number")
    number = _symbology_number(symbology)
    data = _as_bytes(text)
    bar_colour, back_colour = _colour(bar, "bar"), _colour(back, "background")
    problem = _text_problem(data, number)
    # No symbol is drawn of such a text, lenient or not.
    if problem is not None and (strict or problem.kind == _NO_SYMBOL_KIND):
        raise InvalidTextError(text, number, problem)

    if size is None:
        module = module_width_for(xdim, dpi) if xdim is not None else DEFAULT_MODULE_WIDTH
        drawing = area = _symbol_size(number, data, module)
    else:
        area = _size_argument(size)
        drawing = _largest_fitting(number, data, *area)
    image_width, image_height = area[0] + 2 * margin, area[1] + 2 * margin
    _check_image_bound(image_width, image_height)
    _check_face(number, data)
    left = margin + (area[0] - drawing[0]) // 2
    rect = _Rect(left, margin, left + drawing[0], margin + area[1])

    # Pixels bytes R, G, B, A; a transparent image starts fully transparent, an opaque
    # one in its background, which the library's own fill leaves alone outside rect.
    pixel = 0 if transparent else back_colour | 0xFF000000
    pixels = bytearray(struct.pack("<I", pixel) * (image_width * image_height))
    buffer = (ctypes.c_uint32 * (image_width * image_height)).from_buffer(pixels)
    settings = _Settings(symbology=number, barColor=bar_colour, backColor=back_colour,
                         skipBackground=1 if transparent else 0, text=data, textLength=len(data))
    with _Renderer() as renderer:
        _checked(renderer.lib.br_draw(renderer.handle, buffer, image_width, image_height, image_width * 4,
                                      ctypes.byref(rect), ctypes.byref(settings)), f"drawing {_about(text, number)}")
    del buffer  # releases the export of pixels
    if problem is not None:
        encoded = encoded_data(number, data)[0]
        warnings.warn(f"{_about(text, number)} is not valid: {problem.reason}; drawn as {_quoted(encoded)}",
                      stacklevel=2)

    image = Image.frombuffer("RGBA", (image_width, image_height), bytes(pixels), "raw", "RGBA", 0, 1)
    image = image.copy() if transparent else image.convert("RGB")
    image.info["dpi"] = (dpi, dpi)
    return image


def encoded_data(symbology: SymbologyName, text: Text) -> Tuple[bytes, str]:
    """What a drawing of text encodes: the data a reader reports, check digit included,
    and the human-readable characters printed with the symbol."""
    data = _as_bytes(text)
    number = _symbology_number(symbology)
    lib = _lib()
    what = f"encoding {_about(text, number)}"
    longest = _checked(lib.br_encoded_data(None, number, data, len(data), None, 0, None, 0), what)
    encoded = ctypes.create_string_buffer(longest + 1)
    printed = ctypes.create_string_buffer(longest + 1)
    length = _checked(lib.br_encoded_data(None, number, data, len(data), encoded, len(encoded), printed, len(printed)),
                      what)
    return encoded.raw[:length], printed.value.decode()


def to_png(symbology: SymbologyName, text: Text, **options: object) -> bytes:
    """render(symbology, text, **options) as the bytes of a PNG file that carries the
    image's dpi."""
    image = render(symbology, text, **options)  # type: ignore[arg-type]
    out = io.BytesIO()
    image.save(out, format="PNG", dpi=image.info["dpi"])
    return out.getvalue()
