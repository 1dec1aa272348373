#!/usr/bin/env bash
# Installs what the build needs, builds the command-line tool and renders one sample
# of every symbology into samples/, and the README's small gallery into docs/ from
# docs/gallery.txt (which the tests hold the committed images to).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBARCODE_BUILD_TESTS=OFF -DBARCODE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target barcode-render -j "$(nproc)" >/dev/null

tool=build/release/tools/barcode-render
mkdir -p samples
render() { "$tool" "$@" --margin 20; }
render -s upca -t 03600029145 --size 327x120 -o samples/upca.png
render -s ean13 -t 400638133393 --size 327x120 -o samples/ean13.png
render -s ean8 -t 9638507 --size 243x110 -o samples/ean8.png
render -s upce -t 0425261 --size 195x110 -o samples/upce.png
render -s ean13-prefixed -t 201234567890 --size 327x120 -o samples/ean13-prefixed.png
render -s itf -t 1234567890 --size 312x90 -o samples/itf.png
render -s code39 -t "CODE 39" --size 500x100 -o samples/code39.png
render -s code11 -t 0123-4567 --size 348x120 -o samples/code11.png
render -s codabar -t A40156B --size 304x120 -o samples/codabar.png
render -s msi -t 80523 --size 316x120 -o samples/msi.png
render -s qr -t https://example.com/qr -o samples/qr.png
ls -1 samples/*.png

grep -v '^#' docs/gallery.txt | while IFS=$'\t' read -r -a sample; do
  "$tool" "${sample[@]:1}" -o "docs/${sample[0]}.png"
done
ls -1 docs/*.png
