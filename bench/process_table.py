#!/usr/bin/env python3
"""Turns hyperfine's JSON of whole-process runs into labels per second, ours against the
peer's, and describes one label file of each."""
import json
import os
import struct
import sys

COLOUR_TYPES = {0: "grey", 2: "RGB", 3: "palette", 4: "grey+alpha", 6: "RGBA"}


def cases(path):
    with open(path, encoding="utf-8") as file:
        results = json.load(file)["results"]
    made = []
    for result in results:
        group, side, name, labels = result["command"].split("|")
        made.append({"group": group, "side": side, "name": name, "labels": int(labels),
                     "median": result["median"], "runs": len(result["times"])})
    return made


def png_description(path):
    with open(path, "rb") as file:
        head = file.read(26)
        size = len(head) + len(file.read())
    # The IHDR chunk comes first: width and height, then bit depth and colour type.
    width, height, depth, colour_type = struct.unpack(">IIBB", head[16:26])
    return f"{width}x{height}, {depth}-bit {COLOUR_TYPES.get(colour_type, '?')}, {size:,} bytes"


def main(json_path, peer_png, *ours_pngs):
    rows = cases(json_path)
    peer_rate = {row["group"]: row["labels"] / row["median"] for row in rows if row["side"] == "peer"}
    out = ["Whole processes, files written to a scratch folder on the build's disk"
           f" (hyperfine, median of {min(row['runs'] for row in rows)} or more runs)",
           f"{'case':<28} {'side':<5} {'labels':>6} {'median s':>9} {'labels/s':>10} {'ours/peer':>10}"]
    for row in rows:
        rate = row["labels"] / row["median"]
        ratio = "-"
        if row["side"] == "ours" and row["group"] in peer_rate:
            ratio = f"{rate / peer_rate[row['group']]:.2f}x"
        out.append(f"{row['group'] + ' ' + row['name']:<28} {row['side']:<5} {row['labels']:>6}"
                   f" {row['median']:>9.4f} {rate:>10,.0f} {ratio:>10}")
    peer_bytes = os.path.getsize(peer_png)
    out.append(f"One label, peer: {png_description(peer_png)}")
    for labelled in ours_pngs:
        name, path = labelled.split("|", 1)
        out.append(f"One label, {name}: {png_description(path)}, {os.path.getsize(path) / peer_bytes:.2f}x the peer's")
    print("\n".join(out))


if __name__ == "__main__":
    main(*sys.argv[1:])
