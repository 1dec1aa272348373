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
import os
import re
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
    "next_text",
    "render",
    "symbologies",
    "symbol_size",
    "text_face",
    "to_eps",
    "to_pdf",
    "to_png",
    "to_svg",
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
    -12: "BR_ERROR_TEXT_REFUSED",
}
_BAD_INDEX = -6
_TOO_LARGE = -8
_NO_SYMBOL = -11
_TEXT_REFUSED = -12
_QUIET_ZONE_NONE = -1
_WEIGHT_CHANGES_DATA = 1
_LENGTH_X_DIMENSION, _LENGTH_HEIGHT, _LENGTH_TEXT_SIZE, _LENGTH_BAR_REDUCTION = 0, 1, 2, 3
_UNIT_PIXELS = 1
_FORMATS = {"png": 0, "svg": 1, "pdf": 2, "eps": 3}
_INPUT_FORMS = {None: 0, "isbn": 1, "issn": 2, "ismn": 3}
_TEXT_POSITIONS = {"below": 0, "none": 1, "above": 2}
_ROTATIONS = (0, 90, 180, 270)
# BR_MAX_IMAGE_PIXELS: the library draws no image larger, and neither does this module.
MAX_IMAGE_PIXELS = 64 << 20
_INT32_MAX = (1 << 31) - 1
_FACE_KINDS = {0: "none", 1: "requested", 2: "fallback"}

DEFAULT_MODULE_WIDTH = 3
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
    """A call was given a text its symbology refuses. ``status`` is the problem's
    kind (positive, unlike the library's error codes): a br_label_problem_kind from a
    drawing or a file (3 a bad character, 2 a wrong length, 1 a wrong check digit, ...),
    ``problem`` the whole TextProblem and ``position`` its byte position in the text as
    typed (0 when not about one byte)."""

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


class _LabelRequest(ctypes.Structure):
    """br_label_request, as barcoderender.h 1.2 declares it, up to its layout block."""
    _fields_ = [
        ("struct_size", ctypes.c_uint32),
        ("symbology", ctypes.c_int32),
        ("text", ctypes.c_char_p),
        ("text_length", ctypes.c_int32),
        ("module_width", ctypes.c_int32),
        ("x_dimension_mm", ctypes.c_double),
        ("dpi", ctypes.c_int32),
        ("height_pixels", ctypes.c_int32),
        ("height_mm", ctypes.c_double),
        ("quiet_zone", ctypes.c_int32),
        ("margin", ctypes.c_int32),
        ("bar_color", ctypes.c_uint32),
        ("back_color", ctypes.c_uint32),
        ("transparent", ctypes.c_int32),
        ("lenient", ctypes.c_int32),
        ("add_on", ctypes.c_char * 8),
        ("add_on_gap", ctypes.c_int32),
        ("input_form", ctypes.c_int32),
        ("issn_variant", ctypes.c_int32),
        ("number_line", ctypes.c_int32),
        ("width_pixels", ctypes.c_int32),
        ("strict", ctypes.c_int32),
        ("text_position", ctypes.c_int32),
        ("text_size_pixels", ctypes.c_int32),
        ("text_size_mm", ctypes.c_double),
        ("font", ctypes.c_char_p),
        ("font_length", ctypes.c_int32),
        ("no_start_stop_text", ctypes.c_int32),
        ("bar_reduction_mm", ctypes.c_double),
        ("bar_reduction_pixels", ctypes.c_int32),
        ("rotation", ctypes.c_int32),
    ]


class _LabelPlan(ctypes.Structure):
    """br_label_plan."""
    _fields_ = [
        ("struct_size", ctypes.c_uint32),
        ("image_width", ctypes.c_int32),
        ("image_height", ctypes.c_int32),
        ("drawing", _Rect),
        ("module_width", ctypes.c_int32),
        ("quiet_zone_left", ctypes.c_int32),
        ("quiet_zone_right", ctypes.c_int32),
        ("dpi", ctypes.c_double),
        ("x_dimension_mm", ctypes.c_double),
        ("magnification", ctypes.c_double),
        ("problem_kind", ctypes.c_int32),
        ("problem_weight", ctypes.c_int32),
        ("problem_position", ctypes.c_int32),
        ("problem", ctypes.c_char * 256),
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
    "br_catalogue_count": (_i32, []),
    "br_catalogue_name": (_i32, [_i32, _char_p, _i32]),
    "br_catalogue_sample": (_i32, [_i32, _char_p, _i32]),
    "br_parse_length": (_i32, [_char_p, _i32, _i32, ctypes.POINTER(ctypes.c_double), _p_i32]),
    "br_label_plan_request": (_i32, [ctypes.POINTER(_LabelRequest), ctypes.POINTER(_LabelPlan)]),
    "br_label_draw": (_i32, [ctypes.POINTER(_LabelRequest), _void_p, _i32, _i32, _i32]),
    "br_label_write": (_i32, [ctypes.POINTER(_LabelRequest), _i32, _void_p, _i32]),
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
    """Every record, those the label plan alone draws (from number 11 on) included."""
    lib = _lib()
    return tuple(
        Symbology(
            number,
            _read_text(lambda out, size: lib.br_symbology_short_name(number, out, size), "short name").decode(),
            _read_text(lambda out, size: lib.br_catalogue_name(number, out, size), "name").decode(),
            _read_text(lambda out, size: lib.br_catalogue_sample(number, out, size), "sample").decode(
                "utf-8", "surrogateescape"),
        )
        for number in range(_checked(lib.br_catalogue_count(), "br_catalogue_count"))
    )


@functools.lru_cache(maxsize=None)
def _renderer_count() -> int:
    """The symbologies the renderer draws itself, whose encoded data the library gives."""
    with _Renderer() as renderer:
        return _checked(renderer.lib.br_symbology_count(renderer.handle), "br_symbology_count")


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


def _colour(value: str, what: str) -> int:
    """"RRGGBB" as the library's 0x00BBGGRR."""
    match = _COLOUR.fullmatch(value) if isinstance(value, str) else None
    if match is None:
        raise ValueError(f"malformed {what} colour {value!r} (use RRGGBB, e.g. 000000)")
    red, green, blue = bytes.fromhex(match.group(1))
    return blue << 16 | green << 8 | red


def _prints_characters(number: int, data: bytes) -> bool:
    """Whether the symbol carries human-readable characters; the symbologies the label
    plan alone draws are taken to print them."""
    if number >= _renderer_count():
        return True
    try:
        return bool(encoded_data(number, data)[1])
    except BarcodeError:
        return True


def _check_face(number: int, data: bytes) -> None:
    """As the command-line tool: no face for a symbol that prints characters is an
    error, a face other than OCR-B a warning."""
    kind, family = text_face()
    if kind == "requested" or not _prints_characters(number, data):
        return
    if kind == "none":
        raise NoFaceError("no font face loads for the printed text; install OCR-B (Debian package fonts-ocr-b)")
    warnings.warn(f"OCR-B is not installed; text drawn with {family}", stacklevel=3)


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




def _whole(value: object, what: str, lowest: int) -> int:
    """A whole number the request holds; one beyond 32 bits is a size beyond the bound."""
    if isinstance(value, bool) or not isinstance(value, int) or value < lowest:
        raise ValueError(f"{what} is a whole number of at least {lowest}, not {value!r}")
    if value > _INT32_MAX:
        raise BarcodeError(_TOO_LARGE, f"{what} of {value}")
    return value


def _length(value: Union[str, float, int], kind: int, what: str) -> Tuple[float, bool]:
    """A length as the tool's --xdim or --height reads it: (value, in pixels)."""
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        value = str(value)
    if not isinstance(value, str):
        raise ValueError(f"malformed {what} {value!r}")
    data = value.encode()
    amount, unit = ctypes.c_double(), ctypes.c_int32()
    if _lib().br_parse_length(data, len(data), kind, ctypes.byref(amount), ctypes.byref(unit)) != 0:
        examples = {_LENGTH_X_DIMENSION: "0.33mm, 13mil or 0.013in", _LENGTH_TEXT_SIZE: "8pt, 3mm or 40px",
                    _LENGTH_BAR_REDUCTION: "50um, 0.05mm or 1px"}.get(kind, "15mm, 0.6in or 120px")
        raise ValueError(f"malformed {what} {value!r} (use e.g. {examples})")
    return amount.value, unit.value == _UNIT_PIXELS


def _request(number: int, data: bytes, size: Optional[Tuple[int, int]], xdim: Union[str, float, None],
             height: Union[str, int, None], dpi: Optional[int], bar: str, back: str, transparent: bool,
             margin: int, quiet_zone: Optional[int], lenient: bool, add_on: Optional[str],
             add_on_gap: Optional[int], input_form: Optional[str], issn_variant: int,
             number_line: bool, strict: bool, layout: dict) -> _LabelRequest:
    """The br_label_request of the tool's options."""
    request = _LabelRequest(struct_size=ctypes.sizeof(_LabelRequest), symbology=number, text=data,
                            text_length=len(data), bar_color=_colour(bar, "bar"),
                            back_color=_colour(back, "background"), transparent=1 if transparent else 0,
                            lenient=1 if lenient else 0, margin=_whole(margin, "margin", 0))
    if size is not None:
        if xdim is not None or height is not None:
            raise ValueError("give size, or xdim and height, not both")
        try:
            request.width_pixels, request.height_pixels = (_whole(int(value), "a size", 1) for value in size)
        except TypeError:
            raise ValueError(f"size is (width, height) in pixels, not {size!r}") from None
    if xdim is not None:
        request.x_dimension_mm = _length(xdim, _LENGTH_X_DIMENSION, "X dimension")[0]
    if height is not None:
        amount, in_pixels = _length(height, _LENGTH_HEIGHT, "height")
        if in_pixels:
            request.height_pixels = int(amount)
        else:
            request.height_mm = amount
    if dpi is not None:
        if isinstance(dpi, bool) or not isinstance(dpi, int) or not 1 <= dpi <= 100000:
            raise ValueError("dpi is a whole number from 1 to 100000")
        request.dpi = dpi
    if quiet_zone is not None:
        request.quiet_zone = _QUIET_ZONE_NONE if _whole(quiet_zone, "quiet zone", 0) == 0 else quiet_zone
    if add_on is not None:
        digits = add_on.encode() if isinstance(add_on, str) else b""
        if not isinstance(add_on, str) or len(digits) > 7:
            raise ValueError(f"add_on is 2 or 5 digits, not {add_on!r}")
        request.add_on = digits
    if add_on_gap is not None:
        request.add_on_gap = _whole(add_on_gap, "add-on gap", 1)
    if input_form not in _INPUT_FORMS:
        raise ValueError(f"input_form is None, 'isbn', 'issn' or 'ismn', not {input_form!r}")
    request.input_form = _INPUT_FORMS[input_form]
    if isinstance(issn_variant, bool) or not isinstance(issn_variant, int) or not 0 <= issn_variant <= 99:
        raise ValueError("issn_variant is a whole number from 0 to 99")
    request.issn_variant = issn_variant
    request.number_line = 1 if number_line else 0
    request.strict = 1 if strict else 0
    _layout(request, **layout)
    return request


def _layout(request: _LabelRequest, text_position: str, text_size: Union[str, float, int, None],
            font: Optional[str], no_start_stop_text: bool, bar_reduction: Union[str, float, int, None],
            rotation: int) -> None:
    """The layout block of the request: the tool's --text-position, --text-size, --font,
    --no-asterisks, --bar-reduction and --rotate."""
    if text_position not in _TEXT_POSITIONS:
        raise ValueError(f"text_position is 'below', 'above' or 'none', not {text_position!r}")
    request.text_position = _TEXT_POSITIONS[text_position]
    if text_size is not None:
        amount, in_pixels = _length(text_size, _LENGTH_TEXT_SIZE, "text size")
        if in_pixels:
            request.text_size_pixels = int(amount)
        else:
            request.text_size_mm = amount
    if font is not None:
        pattern = font.encode() if isinstance(font, str) else b""
        if not pattern:
            raise ValueError(f"font is a fontconfig pattern, not {font!r}")
        request.font, request.font_length = pattern, len(pattern)
    request.no_start_stop_text = 1 if no_start_stop_text else 0
    if bar_reduction is not None:
        amount, in_pixels = _length(bar_reduction, _LENGTH_BAR_REDUCTION, "bar reduction")
        if in_pixels:
            request.bar_reduction_pixels = int(amount)
        else:
            request.bar_reduction_mm = amount
    if isinstance(rotation, bool) or rotation not in _ROTATIONS:
        raise ValueError(f"rotation is 0, 90, 180 or 270 degrees clockwise, not {rotation!r}")
    request.rotation = rotation


def _planned(symbology: SymbologyName, text: Text, options: dict) -> Tuple[int, _LabelRequest, _LabelPlan]:
    """The label of the tool's options, planned: refused as the tool refuses it, and
    what it is drawn in spite of warned of."""
    unknown = set(options) - _OPTIONS
    if unknown:
        raise TypeError(f"unknown option {sorted(unknown)[0]!r}")
    strict = options.pop("strict", None)
    lenient = bool(options.pop("lenient", False)) or strict is False
    layout = {name: options.pop(name) for name in _LAYOUT}
    number = _symbology_number(symbology)
    data = _as_bytes(text)
    request = _request(number, data, lenient=lenient, strict=bool(strict), layout=layout, **options)
    plan = _LabelPlan(struct_size=ctypes.sizeof(_LabelPlan))
    status = _lib().br_label_plan_request(ctypes.byref(request), ctypes.byref(plan))
    reason = plan.problem.decode("utf-8", "replace")
    if status in (_TEXT_REFUSED, _NO_SYMBOL):
        raise InvalidTextError(text, number, TextProblem(plan.problem_kind, plan.problem_position, reason))
    _checked(status, f"{_about(text, number)}" + (f" ({reason})" if reason else ""))
    if plan.problem_kind != 0 and plan.problem_weight == _WEIGHT_CHANGES_DATA:
        drawn = f"; drawn as {_quoted(encoded_data(number, data)[0])}" if number < _renderer_count() else ""
        warnings.warn(f"{_about(text, number)} is not valid: {reason}{drawn}", stacklevel=3)
    elif plan.problem_kind != 0:
        warnings.warn(f"{_about(text, number)}: {reason}", stacklevel=3)
    _check_face(number, data)
    return number, request, plan


_DEFAULTS = {"size": None, "xdim": None, "height": None, "dpi": None, "bar": "000000", "back": "FFFFFF",
             "transparent": False, "margin": 0, "quiet_zone": None, "add_on": None, "add_on_gap": None,
             "input_form": None, "issn_variant": 0, "number_line": False, "text_position": "below",
             "text_size": None, "font": None, "no_start_stop_text": False, "bar_reduction": None, "rotation": 0}
_LAYOUT = ("text_position", "text_size", "font", "no_start_stop_text", "bar_reduction", "rotation")
_OPTIONS = set(_DEFAULTS) | {"lenient", "strict"}


def render(symbology: SymbologyName, text: Text, **options: object) -> Image.Image:
    """Draws the label of text as barcode-render draws it for the same options.

    size: (width, height) of the drawing in pixels, as the tool's --size: the widest
        module width the width takes, the size enlarged where the symbol needs more;
        not together with xdim or height.
    xdim: the X dimension, e.g. "0.33mm", "13mil", "0.013in" or a number of
        millimetres, drawn as whole pixels at dpi (--xdim).
    height: the drawing's height, "15mm", "0.6in", "120px" or a number of pixels
        (--height).
    dpi: the resolution of xdim and height, 300 when a length is given (--dpi); the
        image's info["dpi"] states it, and to_png's file carries it.
    bar, back: colours as "RRGGBB". transparent: the background is left transparent
        (an RGBA image; otherwise RGB).
    margin: pixels of background around everything (--margin).
    quiet_zone: None for the symbology's own quiet zones, a number of modules on both
        sides, 0 for none (--quiet-zone).
    add_on, add_on_gap: an EAN-13, UPC-A or UPC-E add-on of 2 or 5 digits (as "+12"
        after the text) and the modules between it and the symbol (--addon-gap).
    input_form: "isbn", "issn" or "ismn" for a book, serial or music number as printed,
        drawn as its EAN-13; issn_variant its two variant digits; number_line prints the
        number as typed above the symbol.
    text_position: "below" (the default), "above" (where the text is a line under the
        bars: not EAN/UPC) or "none" (--text-position). text_size: the characters'
        cell, "8pt", "3mm", "40px" or a number of pixels (--text-size). font: a
        fontconfig pattern (--font). no_start_stop_text: Code 39 without its printed
        "*" (--no-asterisks). bar_reduction: "50um", "0.05mm", "1px" or a number of
        pixels narrower bars (--bar-reduction). rotation: 0, 90, 180 or 270 degrees
        clockwise (--rotate). A layout the symbology cannot draw raises BarcodeError
        with the reason.
    lenient: a text the symbol would change is drawn as the library makes of it, with a
        warning naming the data encoded (--lenient); otherwise it raises
        InvalidTextError naming the problem and its position. strict=True: a symbol
        drawn as typed that readers refuse (a "*" inside Code 39, a UPC-E number system
        other than 0 and 1) raises InvalidTextError too (--strict); strict=False, the
        older spelling of lenient, means lenient. A wrong check digit and a text no
        symbol holds raise it either way.
    Library refusals raise BarcodeError with the library's status and the label's
    problem, among them an image beyond MAX_IMAGE_PIXELS, before anything is
    allocated. With no font face loadable, a symbol that prints its characters raises
    NoFaceError.
    """
    number, request, plan = _planned(symbology, text, {**_DEFAULTS, **options})
    width, height = plan.image_width, plan.image_height
    pixels = bytearray(width * height * 4)
    buffer = (ctypes.c_uint32 * (width * height)).from_buffer(pixels)
    _checked(_lib().br_label_draw(ctypes.byref(request), buffer, width, height, width * 4),
             f"drawing {_about(text, number)}")
    del buffer  # releases the export of pixels
    image = Image.frombuffer("RGBA", (width, height), bytes(pixels), "raw", "RGBA", 0, 1)
    image = image.copy() if request.transparent else image.convert("RGB")
    if plan.dpi:
        image.info["dpi"] = (plan.dpi, plan.dpi)
    return image


def _file(file_format: str, symbology: SymbologyName, text: Text, options: dict) -> bytes:
    number, request, _ = _planned(symbology, text, {**_DEFAULTS, **options})
    lib, code = _lib(), _FORMATS[file_format]
    what = f"writing {_about(text, number)} as {file_format.upper()}"
    size = _checked(lib.br_label_write(ctypes.byref(request), code, None, 0), what)
    out = ctypes.create_string_buffer(size)
    written = _checked(lib.br_label_write(ctypes.byref(request), code, out, size), what)
    return out.raw[:written]


def to_png(symbology: SymbologyName, text: Text, **options: object) -> bytes:
    """The PNG file barcode-render writes for the same options (see render): the same
    pixels and bytes, its resolution stated when the options give one."""
    return _file("png", symbology, text, options)


def to_svg(symbology: SymbologyName, text: Text, **options: object) -> bytes:
    """The SVG document barcode-render writes for the same options: sized in
    millimetres, a module exactly one X dimension (that of xdim, else what the module's
    pixels measure at dpi, or at 96 dpi without one)."""
    return _file("svg", symbology, text, options)


def to_pdf(symbology: SymbologyName, text: Text, **options: object) -> bytes:
    """The PDF page barcode-render writes for the same options, measured as to_svg's."""
    return _file("pdf", symbology, text, options)


def to_eps(symbology: SymbologyName, text: Text, **options: object) -> bytes:
    """The EPS file barcode-render writes for the same options, measured as to_svg's."""
    return _file("eps", symbology, text, options)
