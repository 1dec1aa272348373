#!/usr/bin/env python3
"""Turns the benchmark's JSON output into the comparison and growth tables."""
import json
import sys
from collections import defaultdict

PEER_TARGET = 2.0
FLOOR_TARGET = 0.5
SPREAD_TARGET = 1.5


def medians(report):
    runs = {}
    errors = []
    for bench in report["benchmarks"]:
        if bench.get("error_occurred"):
            errors.append(f"{bench['run_name']}: {bench.get('error_message', 'failed')}")
        elif bench.get("run_type") == "aggregate" and bench.get("aggregate_name") == "median":
            runs[bench["run_name"]] = bench
        elif bench.get("run_type") == "iteration" and bench["run_name"] not in runs:
            runs[bench["run_name"]] = bench  # a single repetition reports no aggregates
    return runs, errors


def split(name):
    kind, symbology, parameter = name.split("/")
    key, value = parameter.split(":")
    return kind, symbology, key, int(value)


def size(run):
    return f"{int(run['width'])}x{int(run['height'])}"


def verdict(holds):
    return "holds" if holds else "DOES NOT HOLD"


def rate_cell(run):
    return f"{run['items_per_second']:,.0f}" if run else "-"


def comparison(runs, out):
    rows = defaultdict(dict)
    for name, run in runs.items():
        kind, symbology, key, value = split(name)
        if kind in ("draw", "peer", "floor") and key == "m":
            rows[(value, symbology)][kind] = run
    peer_ratios = []   # (ratio, symbology) at module width 2
    floor_ratios = []  # (ratio, symbology, module width)
    for module in sorted({m for m, _ in rows}):
        out.append(f"Module width {module}: draws per second (median)")
        out.append(f"{'symbology':<20} {'ours':>9} {'peer':>9} {'ours/s':>10} {'peer/s':>10} {'floor/s':>10}"
                   f" {'ours/peer':>10} {'ours/floor':>11}")
        catalogue_order = sorted(rows.items(), key=lambda item: min(run["symbology"] for run in item[1].values()))
        for (m, symbology), row in catalogue_order:
            ours, peer, floor = row.get("draw"), row.get("peer"), row.get("floor")
            if m != module or not ours or not floor:
                continue
            to_floor = ours["items_per_second"] / floor["items_per_second"]
            if peer:  # the targets are set for the symbologies compared with the peer
                floor_ratios.append((to_floor, symbology, m))
            to_peer = ours["items_per_second"] / peer["items_per_second"] if peer else None
            if to_peer is not None and m == 2:
                peer_ratios.append((to_peer, symbology))
            out.append(f"{symbology:<20} {size(ours):>9} {size(peer) if peer else '-':>9} {rate_cell(ours):>10}"
                       f" {rate_cell(peer):>10} {rate_cell(floor):>10}"
                       f" {f'{to_peer:.2f}x' if to_peer is not None else '-':>10} {f'{to_floor:.2f}x':>11}")
        out.append("")
    if peer_ratios:
        ratio, symbology = min(peer_ratios)
        out.append(f"Target ours/peer >= {PEER_TARGET:.1f} at module width 2: {verdict(ratio >= PEER_TARGET)}"
                   f" (lowest {ratio:.2f}x, {symbology})")
    if floor_ratios:
        ratio, symbology, module = min(floor_ratios)
        out.append(f"Target ours/floor >= {FLOOR_TARGET:.1f}: {verdict(ratio >= FLOOR_TARGET)}"
                   f" (lowest {ratio:.2f}x, {symbology} at module width {module})")
    unpeered = sorted({symbology for (_, symbology), row in rows.items() if "draw" in row and "peer" not in row})
    if unpeered:
        out.append(f"Shown without a peer and not held to the targets: {', '.join(unpeered)}")
    out.append("")


def growth(runs, out):
    series = defaultdict(list)
    for name, run in runs.items():
        kind, symbology, key, value = split(name)
        if kind == "growth":
            series[(symbology, key)].append((value, run))
    labels = {"chars": "characters", "m": "module width"}
    for (symbology, key), points in series.items():
        points.sort(key=lambda point: point[0])
        costs = [run["ns_per_pixel"] for _, run in points]
        lowest = min(costs)
        out.append(f"Growth: {symbology} by {labels[key]} (median)")
        out.append(f"{labels[key]:>12} {'image':>10} {'pixels':>10} {'draws/s':>10} {'ns/pixel':>9} {'vs lowest':>10}")
        for (value, run), cost in zip(points, costs):
            out.append(f"{value:>12} {size(run):>10} {int(run['pixels']):>10,} {run['items_per_second']:>10,.0f}"
                       f" {cost:>9.3f} {cost / lowest:>9.2f}x")
        spread = max(costs) / lowest
        out.append(f"Target cost per pixel flat within {SPREAD_TARGET:.1f}x: {verdict(spread <= SPREAD_TARGET)}"
                   f" (highest/lowest {spread:.2f}x)")
        out.append("")


def numbered_series(runs, out):
    for name, run in runs.items():
        if name.startswith("series/"):
            _, symbology, labels = name.split("/")
            count = int(labels.split(":")[1])
            rate = run["items_per_second"]
            out.append(f"Series: {count} {symbology} labels at {size(run)}, incrementText + draw + PNG encoding"
                       f" (to /dev/null): {rate:,.0f} labels/s, {1000.0 * count / rate:,.0f} ms per series")


COLOUR_TYPES = {0: "grey", 2: "RGB", 3: "palette", 4: "grey+alpha", 6: "RGBA"}


def png_encoding(runs, out):
    rows = sorted((name.split("/")[1], run) for name, run in runs.items() if name.startswith("png/"))
    if not rows:
        return
    out.append("PNG encoding alone, to memory (median)")
    out.append(f"{'label':<26} {'image':>9} {'type':>14} {'bytes':>7} {'encodes/s':>10} {'us each':>8}")
    for label, run in rows:
        kind = f"{int(run['bit_depth'])}-bit {COLOUR_TYPES.get(int(run['colour_type']), '?')}"
        rate = run["items_per_second"]
        out.append(f"{label:<26} {size(run):>9} {kind:>14} {int(run['bytes']):>7,} {rate:>10,.0f} {1e6 / rate:>8.0f}")
    out.append("")


def png_settings(runs, out):
    rows = sorted((name.split("/")[1], run) for name, run in runs.items() if name.startswith("pngsetting/"))
    if not rows:
        return
    default = next((run for name, run in runs.items() if name == "png/EAN-13 black on white/m:3"), None)
    out.append("zlib's settings on EAN-13 black on white (filter, strategy, level, window bits, memory level; median)")
    out.append(f"{'setting':<30} {'bytes':>7} {'us each':>8}")
    if default:
        out.append(f"{'(default)':<30} {int(default['bytes']):>7,} {1e6 / default['items_per_second']:>8.1f}")
    for setting, run in rows:
        out.append(f"{setting:<30} {int(run['bytes']):>7,} {1e6 / run['items_per_second']:>8.1f}")
    out.append("")


def read_back(runs, out):
    for name, run in runs.items():
        if name.startswith("readback/"):
            _, symbology, labels = name.split("/")
            count = int(labels.split(":")[1])
            rate = run["items_per_second"]
            out.append(f"Read-back (--verify): {count} {symbology} labels at {size(run)}:"
                       f" {1e6 / rate:,.0f} us per label, {1000.0 * count / rate:,.0f} ms per series")


def main(path):
    with open(path, encoding="utf-8") as file:
        report = json.load(file)
    runs, errors = medians(report)
    context = report["context"]
    out = [f"{context['num_cpus']} CPUs at {context['mhz_per_cpu']} MHz, load {', '.join(f'{x:.1f}' for x in context.get('load_avg', []))};"
           " peer: Zint in-memory raster (create, encode and buffer, delete per image);"
           " floor: background fill plus one block copy at our image size", ""]
    comparison(runs, out)
    growth(runs, out)
    png_encoding(runs, out)
    png_settings(runs, out)
    numbered_series(runs, out)
    read_back(runs, out)
    for error in errors:
        out.append(f"error: {error}")
    print("\n".join(out))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
