#!/usr/bin/env bash
# Installs a build into a scratch prefix and loads the library from real hosts: the
# Python ctypes host, a C program built with pkg-config, and a CMake project that finds
# the package; and the Python module from the prefix's site directory. Everything is
# made under one scratch folder, removed at exit.
# Usage: run-host-tests.sh BUILD_DIR SOURCE_DIR LIBDIR C_COMPILER PYTHON CMAKE PYTHON_DIR
set -euo pipefail
build=$1 source=$2 libdir=$3 cc=$4 python=$5 cmake=$6 python_dir=$7
hosts=$source/tests/host

if ! command -v zbarimg >/dev/null || ! command -v pkg-config >/dev/null; then
    echo "zbarimg or pkg-config missing: install them with scripts/install-deps.sh build test" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
lib=$prefix/$libdir

decodes_to() {
    local image=$1 expected=$2 decoded
    decoded=$(zbarimg --nodbus -q -Supca.enable -Scode39.enable "$image" || true)
    if [ "$decoded" != "$expected" ]; then
        echo "FAIL $image decoded as '$decoded', expected '$expected'"
        return 1
    fi
}

echo "== install into a scratch prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

echo "== the licence is installed with the library"
if ! cmp -s "$source/LICENSE" "$prefix/share/doc/barcoderender/LICENSE"; then
    echo "FAIL $prefix/share/doc/barcoderender/LICENSE is missing or differs from LICENSE"
    exit 1
fi

echo "== exported symbols"
export PKG_CONFIG_PATH=$lib/pkgconfig
header=$(pkg-config --variable=includedir barcoderender)/barcoderender.h
exported=$(nm -D --defined-only "$lib/libbarcoderender.so.1" | awk '{print $3}' | sort)
documented=$(sed -n 's/^BARCODERENDER_API .*[ *]\(br_[a-z_]*\)(.*/\1/p' "$header" | sort)
echo $exported
if [ "$exported" != "$documented" ]; then
    echo "FAIL exported symbols differ from the entry points in $header:" $documented
    exit 1
fi

echo "== Python ctypes host"
"$python" "$hosts/host.py" "$lib/libbarcoderender.so.1" "$scratch"

echo "== C host built with pkg-config"
flags=$(pkg-config --cflags --libs barcoderender)
# shellcheck disable=SC2086  # the flags are words
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$scratch/c-host" "$hosts/host.c" $flags \
    "-Wl,-rpath,$lib"
"$scratch/c-host" "$scratch/c-host.ppm"
decodes_to "$scratch/c-host.ppm" "UPC-A:036000291452"

echo "== a C host without a message handler: statuses and sentences, nothing on its streams or in its cache"
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$scratch/silent-host" "$hosts/silent-host.c" $flags \
    "-Wl,-rpath,$lib"
mkdir "$scratch/host-cache"
if ! XDG_CACHE_HOME="$scratch/host-cache" "$scratch/silent-host" >"$scratch/silent.out" 2>"$scratch/silent.err"; then
    echo "FAIL silent-host: the status, sentence or message is not as documented"
    exit 1
fi
if [ -s "$scratch/silent.out" ] || [ -s "$scratch/silent.err" ]; then
    echo "FAIL silent-host wrote to its standard streams:"
    cat "$scratch/silent.out" "$scratch/silent.err"
    exit 1
fi
if [ -n "$(ls -A "$scratch/host-cache")" ]; then
    echo "FAIL silent-host wrote into its \$XDG_CACHE_HOME:" "$scratch/host-cache"/*
    exit 1
fi

echo "== a host that asks for the font cache, and the tool, keep it in \$XDG_CACHE_HOME"
for keeper in "$scratch/silent-host keep" "$prefix/bin/barcode-render -s ean13 -t 400638133393 -o $scratch/cached.png"; do
    rm -rf "$scratch/host-cache" && mkdir "$scratch/host-cache"
    # shellcheck disable=SC2086  # the command is words
    if ! XDG_CACHE_HOME="$scratch/host-cache" $keeper || [ -z "$(ls -A "$scratch/host-cache")" ]; then
        echo "FAIL '$keeper' kept no font cache under \$XDG_CACHE_HOME"
        exit 1
    fi
done

echo "== the tool tells its user of symbology 99"
if "$prefix/bin/barcode-render" -s 99 -t 1 -o "$scratch/99.png" 2>"$scratch/tool-99.err" ||
    ! grep -q "unknown symbology '99'" "$scratch/tool-99.err"; then
    echo "FAIL barcode-render -s 99 did not refuse with a message:"
    cat "$scratch/tool-99.err"
    exit 1
fi

echo "== the tool, Python and a C host write the same PNG and SVG labels"
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$scratch/label-host" "$hosts/label-host.c" $flags \
    "-Wl,-rpath,$lib"
(cd "$scratch" && env -u BARCODERENDER_LIBRARY PYTHONPATH="$prefix/$python_dir" PYTHONDONTWRITEBYTECODE=1 \
    "$python" "$hosts/same-labels.py" "$prefix/bin/barcode-render" "$scratch/label-host" "$scratch")

echo "== the examples of examples/ build and run"
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$scratch/example" "$source/examples/draw-upca.c" $flags \
    "-Wl,-rpath,$lib"
(cd "$scratch" && "$scratch/example")
decodes_to "$scratch/upca.ppm" "UPC-A:123456789012"
# shellcheck disable=SC2086
"$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -o "$scratch/write-label" "$source/examples/write-label.c" $flags \
    "-Wl,-rpath,$lib"
(cd "$scratch" && "$scratch/write-label")
decodes_to "$scratch/ean13.png" "EAN-13:4006381333931"

echo "== CMake project with find_package"
"$cmake" -S "$hosts/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" >/dev/null
"$cmake" --build "$scratch/consumer" >/dev/null
"$scratch/consumer/c_host" "$scratch/cmake-c-host.ppm"
decodes_to "$scratch/cmake-c-host.ppm" "UPC-A:036000291452"
"$scratch/consumer/cxx_host"

echo "== Python module from the scratch prefix, found without BARCODERENDER_LIBRARY"
(cd "$scratch" && env -u BARCODERENDER_LIBRARY PYTHONPATH="$prefix/$python_dir" PYTHONDONTWRITEBYTECODE=1 \
    BARCODERENDER_EXPECTED_LIBRARY="$lib/libbarcoderender.so.1" \
    "$python" -m pytest -q -p no:cacheprovider "$source/python/tests/installed")

echo "== pip installs the module offline, and it draws with the installed library"
# From a copy, so that the build's own files (build/, *.egg-info) stay out of the sources.
cp -r "$source/python" "$scratch/python-source"
"$python" -m pip install --quiet --root-user-action=ignore --no-index --no-build-isolation --no-deps --target "$scratch/pip-target" \
    "$scratch/python-source"
if [ -e "$scratch/pip-target/barcoderender/_libpath.py" ]; then
    echo "FAIL pip installed a recorded library path"
    exit 1
fi
draw='import sys, barcoderender
print(barcoderender.library_path())
barcoderender.render("upca", "03600029145").save(sys.argv[1])'
for how in BARCODERENDER_LIBRARY LD_LIBRARY_PATH; do
    if [ "$how" = BARCODERENDER_LIBRARY ]; then
        found=(BARCODERENDER_LIBRARY="$lib/libbarcoderender.so.1")
    else
        found=(LD_LIBRARY_PATH="$lib")
    fi
    loaded=$(cd "$scratch" && env -u BARCODERENDER_LIBRARY "${found[@]}" PYTHONPATH="$scratch/pip-target" \
        PYTHONDONTWRITEBYTECODE=1 "$python" -c "$draw" "$scratch/pip-$how.png")
    echo "$how: loaded $loaded"
    decodes_to "$scratch/pip-$how.png" "UPC-A:036000291452"
done

echo "host integration: ok"
