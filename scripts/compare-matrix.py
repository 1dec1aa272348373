#!/usr/bin/python3
"""Data Matrix and PDF417 from barcode-render against the peer encoder (zint).

Random texts of three kinds (printable ASCII, digits, bytes), from a few characters up
to what the largest symbol holds, are drawn by barcode-render and by zint at 1 to 4
pixels a module, and every image is decoded by ZXingReader (and Data Matrix images by
dmtxread too), comparing the bytes with the data. Symbol sizes are compared for the
same data and shape, how much the largest symbol holds, GS1 DataMatrix sizes, and each
of libdmtx's encodation schemes (through dmtxwrite) against its optimised choice and
against the tool's own encoder. Prints markdown tables; takes under a minute on a quiet machine. Run by hand:

    taskset -c 2-14 /usr/bin/python3 scripts/compare-matrix.py [--tool build/dev/tools/barcode-render]

The bytes are 1 to 255: the tool takes its text as a command-line argument, which
cannot hold a NUL byte.
"""

import argparse
import concurrent.futures
import dataclasses
import itertools
import os
import random
import struct
import subprocess
import sys
import tempfile

SEED = 20261220
MODULE_WIDTHS = (1, 2, 3, 4)
READ_TIMEOUT_SECONDS = 120

# zint numbers the six rectangles from 25, smallest first.
PEER_RECTANGLE_VERSIONS = range(25, 31)

KINDS = ("ascii", "digits", "bytes")

# PDF417: start pattern and left row indicator, right row indicator and stop pattern.
PDF417_OVERHEAD_MODULES = 17 + 17 + 17 + 18
PDF417_CODEWORD_MODULES = 17
PDF417_ROW_HEIGHT = 3


@dataclasses.dataclass(frozen=True)
class Symbology:
    name: str            # barcode-render's short name
    reader_format: str   # ZXingReader's -format
    quiet_zone: int      # modules on every side, in both encoders' images
    shape: str           # "square", "rectangle", or "" for PDF417


DATAMATRIX_SQUARE = Symbology("datamatrix", "DataMatrix", 1, "square")
DATAMATRIX_RECTANGLE = Symbology("datamatrix", "DataMatrix", 1, "rectangle")
PDF417 = Symbology("pdf417", "PDF417", 2, "")


@dataclasses.dataclass(frozen=True)
class Case:
    symbology: Symbology
    kind: str
    data: bytes


def random_text(kind, length, rng):
    if kind == "ascii":
        return bytes(rng.randrange(0x20, 0x7F) for _ in range(length))
    if kind == "digits":
        return bytes(rng.randrange(0x30, 0x3A) for _ in range(length))
    return bytes(rng.randrange(1, 256) for _ in range(length))


def run(argv, timeout=None):
    try:
        return subprocess.run(argv, capture_output=True, timeout=timeout, check=False)
    except subprocess.TimeoutExpired:
        return None


def png_size(path):
    with open(path, "rb") as image:
        header = image.read(24)
    return struct.unpack(">II", header[16:24])


class Encoders:
    def __init__(self, tool, folder):
        self.tool = tool
        self.folder = folder
        # next() on a count is atomic, so threads never share a file name.
        self.names = itertools.count()

    def scratch(self, suffix):
        return os.path.join(self.folder, f"{next(self.names)}{suffix}")

    def our_options(self, symbology):
        options = ["-s", symbology.name]
        if symbology.shape == "rectangle":
            options += ["--dm-shape", "rectangle"]
        return options

    def ours_hold(self, symbology, data):
        result = run([self.tool, "--check", *self.our_options(symbology), "--", data])
        return result.returncode == 0

    def draw_ours(self, symbology, data, module_width):
        png = self.scratch(".png")
        # 254 dpi: a tenth of a millimetre is one pixel.
        result = run([self.tool, *self.our_options(symbology), "--xdim", f"{module_width / 10}mm", "--dpi", "254",
                      "--force", "-o", png, "--", data])
        return png if result.returncode == 0 else None

    def peer_argv(self, symbology, data_file):
        argv = ["zint", "--binary", "-i", data_file, "--quietzones"]
        if symbology.name == "pdf417":
            return argv + ["-b", "PDF417"]
        return argv + ["-b", "DATAMATRIX"] + (["--square"] if symbology.shape == "square" else [])

    def draw_peer(self, symbology, data, module_width, extra):
        """The peer's image of data, or None. extra: options that choose the size or level."""
        data_file = self.scratch(".bin")
        with open(data_file, "wb") as out:
            out.write(data)
        png = self.scratch(".png")
        # zint draws a module of two pixels at scale 1.
        result = run([*self.peer_argv(symbology, data_file), *extra, f"--scale={module_width / 2}", "-o", png])
        return png if result.returncode == 0 and os.path.exists(png) else None

    def peer_size_options(self, symbology, data):
        """The options that give the peer's smallest symbol of the shape, or None when none holds the data."""
        if symbology.shape != "rectangle":
            return [] if self.draw_peer(symbology, data, 1, []) else None
        for version in PEER_RECTANGLE_VERSIONS:
            if self.draw_peer(symbology, data, 1, [f"--vers={version}"]):
                return [f"--vers={version}"]
        return None


GS1_ELEMENT_STRINGS = (
    "(01)09506000134352(17)261231(10)ABC123(21)XYZ",
    "(01)09506000134352(21)ABCDEFGHIJKLMNOPQRST(10)ABCDEFGHIJKLMNOPQRST(17)261231",
    "(01)09506000134352(10)lot-42(21)12345678901234567890",
    "(00)095060001343527382",
    "(01)09506000134352(11)260101(17)270101(10)A1B2C3D4",
    "(01)09506000134352(3103)001250(21)serial/no.7",
    "(01)09506000134352(8008)26123114(21)X",
    "(01)09506000134352(10)123456(21)ABCDEFGHIJKL(240)PART-4711",
)


def gs1_sizes(encoders, text, symbology):
    """Our GS1 DataMatrix size and the peer's for an element string."""
    png = encoders.scratch(".png")
    result = run([encoders.tool, "-s", "gs1-datamatrix", *encoders.our_options(symbology)[2:], "--xdim", "0.1mm",
                  "--dpi", "254", "-o", png, "--", text])
    ours = symbol_size(png, symbology, 1) if result.returncode == 0 else None
    shapes = [["--square"]] if symbology.shape == "square" else [[f"--vers={v}"] for v in PEER_RECTANGLE_VERSIONS]
    for extra in shapes:
        peer_png = encoders.scratch(".png")
        # --werror: the peer draws a string its checks find wrong unless told not to.
        result = run(["zint", "-b", "DATAMATRIX", "--gs1", "--gs1parens", "--werror", "--quietzones", "--scale=0.5",
                      *extra, "-d", text, "-o", peer_png])
        if result.returncode == 0 and os.path.exists(peer_png):
            return ours, symbol_size(peer_png, symbology, 1)
    return ours, None


def print_gs1_sizes(encoders):
    print("## GS1 DataMatrix size against the peer's (rows x columns)\n")
    print("| element string | shape | ours | peer's |")
    print("|---|---|---|---|")
    for text in GS1_ELEMENT_STRINGS:
        for symbology in (DATAMATRIX_SQUARE, DATAMATRIX_RECTANGLE):
            ours, peer = gs1_sizes(encoders, text, symbology)
            print(f"| `{text}` | {symbology.shape} | {'x'.join(map(str, ours)) if ours else 'none'} "
                  f"| {'x'.join(map(str, peer)) if peer else 'none'} |")
    print()


def symbol_size(png, symbology, module_width):
    """(rows, columns) of the symbol in an image: modules for Data Matrix, symbol rows and
    data columns for PDF417."""
    width, height = png_size(png)
    columns = width // module_width - 2 * symbology.quiet_zone
    rows = height // module_width - 2 * symbology.quiet_zone
    if symbology.name == "pdf417":
        return rows // PDF417_ROW_HEIGHT, (columns - PDF417_OVERHEAD_MODULES) // PDF417_CODEWORD_MODULES
    return rows, columns


def read_zxing(png, symbology):
    result = run(["ZXingReader", "-bytes", "-format", symbology.reader_format, png], READ_TIMEOUT_SECONDS)
    return result.stdout if result is not None and result.returncode == 0 else None


def read_dmtx(png):
    result = run(["dmtxread", "-N1", png], READ_TIMEOUT_SECONDS)
    return result.stdout if result is not None and result.returncode == 0 else None


def pdf417_level(png):
    result = run(["ZXingReader", "-format", "PDF417", png], READ_TIMEOUT_SECONDS)
    if result is None:
        return None
    for line in result.stdout.decode("latin-1").splitlines():
        if line.startswith("EC Level:"):
            return line.split(":", 1)[1].strip()
    return None


def readers_of(symbology):
    readers = [("ZXingReader", lambda png: read_zxing(png, symbology))]
    if symbology.name == "datamatrix":
        readers.append(("dmtxread", read_dmtx))
    return readers


@dataclasses.dataclass
class Outcome:
    case: Case
    our_size: tuple = None
    peer_size: tuple = None
    level: str = ""
    # (reader, module width, "ours"/"peer") -> "read", "wrong" (other bytes), "none"
    reads: dict = dataclasses.field(default_factory=dict)
    problem: str = ""


def modules(size):
    return size[0] * size[1]


def larger_than_peer(outcome):
    return bool(outcome.our_size and outcome.peer_size) and modules(outcome.our_size) > modules(outcome.peer_size)


def verdict(decoded, data):
    # ZXingReader -bytes prints nothing, and succeeds, when it finds no symbol.
    if not decoded:
        return "none"
    return "read" if decoded == data else "wrong"


def try_case(encoders, case):
    symbology = case.symbology
    outcome = Outcome(case)
    ours = {width: encoders.draw_ours(symbology, case.data, width) for width in MODULE_WIDTHS}
    if any(png is None for png in ours.values()):
        outcome.problem = "barcode-render drew no symbol"
        return outcome
    outcome.our_size = symbol_size(ours[1], symbology, 1)
    if symbology.name == "pdf417":
        outcome.level = pdf417_level(ours[2]) or ""
        extra = [f"--secure={outcome.level}"] if outcome.level else []
    else:
        extra = encoders.peer_size_options(symbology, case.data)
    peers = {}
    if extra is not None:
        peers = {width: encoders.draw_peer(symbology, case.data, width, extra) for width in MODULE_WIDTHS}
        if peers[1]:
            outcome.peer_size = symbol_size(peers[1], symbology, 1)
    for reader, read in readers_of(symbology):
        for width in MODULE_WIDTHS:
            outcome.reads[(reader, width, "ours")] = verdict(read(ours[width]), case.data)
            if peers.get(width):
                outcome.reads[(reader, width, "peer")] = verdict(read(peers[width]), case.data)
    return outcome


def size_only(encoders, case):
    outcome = Outcome(case)
    png = encoders.draw_ours(case.symbology, case.data, 1)
    if png is None:
        outcome.problem = "barcode-render drew no symbol"
        return outcome
    outcome.our_size = symbol_size(png, case.symbology, 1)
    extra = encoders.peer_size_options(case.symbology, case.data)
    if extra is not None:
        outcome.peer_size = symbol_size(encoders.draw_peer(case.symbology, case.data, 1, extra), case.symbology, 1)
    return outcome


def random_long_text(symbology, kind, name):
    return random_text(kind, 3200, random.Random(f"{SEED}-{name}-{symbology.name}-{symbology.shape}-{kind}"))


def longest_prefix(text, holds):
    held, refused = 0, len(text) + 1
    while refused - held > 1:
        middle = (held + refused) // 2
        if holds(text[:middle]):
            held = middle
        else:
            refused = middle
    return text[:held]


def longest_held(encoders, symbology, kind, name):
    """The longest prefix of a random text of kind that our largest symbol of the shape
    holds: how much text of kind fits depends on the characters, so every case is a
    prefix of this one."""
    return longest_prefix(random_long_text(symbology, kind, name), lambda data: encoders.ours_hold(symbology, data))


def peer_longest(encoders, symbology, kind, name):
    """How much of the same random text the peer's largest symbol holds."""
    return len(longest_prefix(random_long_text(symbology, kind, name),
                              lambda data: encoders.peer_size_options(symbology, data) is not None))


def spread(capacity):
    """Short, medium and near-capacity lengths."""
    return sorted({min(8, capacity), capacity // 4, capacity // 2, capacity * 9 // 10, capacity} - {0})


def sweep(capacity, steps=40):
    """Lengths across the whole range, for the size comparison alone."""
    return sorted({capacity * step // steps for step in range(1, steps + 1)} - {0})


def cases_for(symbology, longest, lengths_of):
    return [Case(symbology, kind, longest[kind][:length])
            for kind in KINDS for length in lengths_of(len(longest[kind]))]


def label(symbology):
    if symbology.name == "pdf417":
        return "PDF417"
    return f"Data Matrix {symbology.shape}"


def print_read_table(outcomes):
    print("## Read back (decoded byte for byte / images)\n")
    print("| symbol | reader | module width | ours | peer's | ours wrong bytes |")
    print("|---|---|---|---|---|---|")
    for symbology in (DATAMATRIX_SQUARE, DATAMATRIX_RECTANGLE, PDF417):
        mine = [o for o in outcomes if o.case.symbology == symbology]
        for reader, _ in readers_of(symbology):
            for width in MODULE_WIDTHS:
                def count(who, result):
                    return sum(1 for o in mine if o.reads.get((reader, width, who)) == result)

                def tried(who):
                    return sum(1 for o in mine if (reader, width, who) in o.reads)

                print(f"| {label(symbology)} | {reader} | {width} | {count('ours', 'read')}/{tried('ours')} "
                      f"| {count('peer', 'read')}/{tried('peer')} | {count('ours', 'wrong')} |")
    print()


def describe(case):
    return f"{label(case.symbology)}, {case.kind}, {len(case.data)} bytes"


def print_misses(outcomes):
    print("## Where a reader read the peer's symbol and not ours\n")
    misses = [(o, reader, width) for o in outcomes for (reader, width, who), result in o.reads.items()
              if who == "ours" and result != "read" and o.reads.get((reader, width, "peer")) == "read"]
    for o, reader, width in misses:
        print(f"- {describe(o.case)} ({o.our_size[0]}x{o.our_size[1]}): {reader} at {width} px, "
              f"ours {o.reads[(reader, width, 'ours')]}")
    if not misses:
        print("None.")
    print()


def print_size_table(outcomes, title, keep):
    print(f"## {title}\n")
    print("| shape | kind | cases | smaller | equal | larger | peer makes none |")
    print("|---|---|---|---|---|---|---|")
    larger = []
    for symbology in (DATAMATRIX_SQUARE, DATAMATRIX_RECTANGLE):
        for kind in KINDS:
            mine = [o for o in outcomes if o.case.symbology == symbology and o.case.kind == kind and o.our_size]
            compared = [o for o in mine if o.peer_size]
            smaller = sum(1 for o in compared if modules(o.our_size) < modules(o.peer_size))
            equal = sum(1 for o in compared if modules(o.our_size) == modules(o.peer_size))
            larger += [o for o in compared if larger_than_peer(o)]
            bigger = len(compared) - smaller - equal
            print(f"| {symbology.shape} | {kind} | {len(mine)} | {smaller} | {equal} | {bigger} "
                  f"| {len(mine) - len(compared)} |")
    print("\nOurs larger than the peer's:\n")
    for o in larger:
        kept = ""
        if keep:
            kept = os.path.join(keep, f"larger-{o.case.symbology.shape}-{o.case.kind}-{len(o.case.data)}.bin")
            with open(kept, "wb") as out:
                out.write(o.case.data)
            kept = f" (data in {kept})"
        print(f"- {describe(o.case)}: ours {o.our_size[0]}x{o.our_size[1]}, "
              f"peer's {o.peer_size[0]}x{o.peer_size[1]}{kept}")
    if not larger:
        print("None.")
    print()


# dmtxwrite's letters for libdmtx's encodation schemes; "b" is the optimised choice the
# tool asks for.
LIBDMTX_SCHEMES = {"b": "best", "a": "ASCII", "c": "C40", "t": "Text", "x": "X12", "e": "EDIFACT", "8": "Base 256"}


def libdmtx_modules(encoders, data, scheme, shape):
    """Modules of libdmtx's symbol of data in one scheme (dmtxwrite), or None."""
    data_file = encoders.scratch(".bin")
    with open(data_file, "wb") as out:
        out.write(data)
    png = encoders.scratch(".png")
    result = run(["dmtxwrite", "-e", scheme, "-s", shape[0], "-d", "1", "-m", "1", "-o", png, data_file])
    if result.returncode != 0:
        return None
    width, height = png_size(png)
    return (width - 2) * (height - 2)


def print_libdmtx_schemes(encoders, outcomes, jobs):
    """Whether one of libdmtx's single schemes beats its optimised choice, and ours either."""
    cases = [o.case for o in outcomes if o.our_size]

    def sizes(case):
        shape = case.symbology.shape
        return {scheme: libdmtx_modules(encoders, case.data, scheme, shape) for scheme in LIBDMTX_SCHEMES}

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(sizes, cases))
    print("## libdmtx's schemes (dmtxwrite) against its optimised choice and ours, the size texts\n")
    print("| shape | texts | a single scheme smaller than its best | ours smaller than its best "
          "| ours larger than its smallest |")
    print("|---|---|---|---|---|")
    for shape in ("square", "rectangle"):
        mine = [(c, r) for c, r in zip(cases, results) if c.symbology.shape == shape]
        smaller = sum(1 for _, r in mine if r["b"] and any(v and v < r["b"] for v in r.values()))
        ours = {c: modules(next(o for o in outcomes if o.case == c).our_size) for c, _ in mine}
        beaten = sum(1 for c, r in mine if r["b"] is None or ours[c] < r["b"])
        behind = sum(1 for c, r in mine if any(v and v < ours[c] for v in r.values()))
        print(f"| {shape} | {len(mine)} | {smaller} | {beaten} | {behind} |")
    print()
    for case, result in zip(cases, results):
        outcome = next(o for o in outcomes if o.case == case)
        if larger_than_peer(outcome):
            each = ", ".join(f"{name} {result[scheme] or 'none'}" for scheme, name in LIBDMTX_SCHEMES.items())
            print(f"- {describe(case)}, peer's {modules(outcome.peer_size)} modules: {each}")
    print()


def print_pdf417_sizes(outcomes):
    print("## PDF417 sizes at the same level (rows x data columns)\n")
    print("| kind | bytes | level | ours | peer's |")
    print("|---|---|---|---|---|")
    for o in outcomes:
        if o.case.symbology != PDF417 or not o.our_size:
            continue
        peer = f"{o.peer_size[0]}x{o.peer_size[1]}" if o.peer_size else "none"
        print(f"| {o.case.kind} | {len(o.case.data)} | {o.level} | {o.our_size[0]}x{o.our_size[1]} | {peer} |")
    print()


def print_problems(outcomes):
    problems = [o for o in outcomes if o.problem]
    if problems:
        print("## Problems\n")
        for o in problems:
            print(f"- {describe(o.case)}: {o.problem}")
        print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", default="build/dev/tools/barcode-render")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--keep", metavar="DIR", help="write the data of each Data Matrix larger than the peer's here")
    arguments = parser.parse_args()
    tool = os.path.abspath(arguments.tool)
    with tempfile.TemporaryDirectory(prefix="compare-matrix-") as folder:
        encoders = Encoders(tool, folder)
        symbologies = (DATAMATRIX_SQUARE, DATAMATRIX_RECTANGLE, PDF417)
        read_texts = {s: {kind: longest_held(encoders, s, kind, "read") for kind in KINDS} for s in symbologies}
        # Other texts for the size comparison: what fits is found again for each.
        size_texts = {s: {kind: longest_held(encoders, s, kind, "size") for kind in KINDS} for s in symbologies[:2]}
        print("## Longest random text the largest symbol holds (bytes, ours / the peer's)\n")
        print("| symbol | " + " | ".join(KINDS) + " |")
        print("|---|" + "---|" * len(KINDS))
        for s in symbologies:
            held = [f"{len(read_texts[s][kind])} / {peer_longest(encoders, s, kind, 'read')}" for kind in KINDS]
            print(f"| {label(s)} | " + " | ".join(held) + " |")
        print()
        sys.stdout.flush()
        read_cases = [c for s in symbologies for c in cases_for(s, read_texts[s], spread)]
        size_cases = [c for s in symbologies[:2] for c in cases_for(s, size_texts[s], sweep)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
            outcomes = list(pool.map(lambda c: try_case(encoders, c), read_cases))
            sizes = list(pool.map(lambda c: size_only(encoders, c), size_cases))
        print(f"Seed {SEED}; module widths {', '.join(map(str, MODULE_WIDTHS))} px.\n")
        print_read_table(outcomes)
        print_misses(outcomes)
        print_size_table(outcomes, "Data Matrix size against the peer's, the read-back cases (modules)", arguments.keep)
        print_size_table(sizes, "Data Matrix size against the peer's, other texts, 40 lengths of each kind (modules)",
                         arguments.keep)
        print_libdmtx_schemes(encoders, sizes, arguments.jobs)
        print_pdf417_sizes(outcomes)
        print_gs1_sizes(encoders)
        print_problems(outcomes + sizes)


if __name__ == "__main__":
    main()
