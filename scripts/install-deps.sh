#!/usr/bin/env bash
# Installs the Debian packages a task needs, when any is missing.
# Usage: scripts/install-deps.sh build|test|bench|fuzz ...
# As root it runs apt-get; as any other user it prints the apt-get line and stops.
set -euo pipefail

packages_for() {
    case "$1" in
        build) echo cmake g++ make pkg-config libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libqrencode-dev libzxing-dev libcairo2-dev fonts-ocr-b fonts-dejavu-core ;;
        test) echo libgtest-dev libgmock-dev zbar-tools zxing-cpp-tools zint libdmtx-dev dmtx-utils librsvg2-bin poppler-utils ghostscript zlib1g-dev python3 python3-pil python3-pytest python3-pip python3-setuptools gcc ;;
        bench) echo libbenchmark-dev libzint-dev hyperfine zint ;;
        fuzz) echo clang libclang-rt-14-dev libzxing-dev ;;
        *) echo "unknown package set: $1" >&2; exit 2 ;;
    esac
}

wanted=()
for set in "$@"; do
    read -r -a list <<<"$(packages_for "$set")"
    wanted+=("${list[@]}")
done

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo $line" >&2
    exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
$line -qq
