#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and nothing when all are present.
# Safe to run repeatedly: apt-get runs only when dpkg reports a package missing.
# With the argument "fuzz", also what `make fuzz` needs.
set -euo pipefail

packages=(
    # build tools
    build-essential cmake ninja-build ccache pkg-config clang-format
    # the linker of every build (cmake/Linker.cmake): much faster links of the test programs
    lld
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    # the routing benchmark's reference searches
    libboost-graph-dev
    # libraries of the engine
    zlib1g-dev libxml2-dev libproj-dev proj-data nlohmann-json3-dev libjpeg-dev libpng-dev libcurl4-openssl-dev
    libfreetype-dev libharfbuzz-dev libsqlite3-dev
    # the app-facing layer's platform: digests, UUIDs and base64 (OpenSSL), reading zip archives (minizip)
    libssl-dev libminizip-dev
    # the platform's Unicode text: normalisation, case folding and character properties
    libicu-dev
    # LZMA of the mesh codec: the SDK's C sources, compiled by the build
    lzma-dev
    # the labels' default font, and fontconfig, through which the builder and the engine find it
    fonts-dejavu-core libfontconfig-dev
    # the view tree's painting and text (DejaVu Sans above)
    libcairo2-dev libpango1.0-dev
    # the venue builder only: polygon clipping and triangulation, SVG map symbols and their rasteriser
    libgeos-dev openstreetmap-carto-common librsvg2-dev
    # outside references of the tests (cs2cs; glslangValidator for the built-in shaders; the mesh converter
    # and library that check the mesh codec, also the benchmark's reference; python3's HTTP server on
    # 127.0.0.1 for the HTTP accessor; the SQLite shell that checks the map database fixtures; hb-shape,
    # whose glyphs and advances the text tests hold as expected values)
    proj-bin glslang-tools openctm-tools libopenctm-dev python3 sqlite3 libharfbuzz-bin
    # tools the tests call: zip and unzip (archives, an encrypted one among them), openssl (a test certificate)
    zip unzip openssl
    # OpenGL ES 2 through Mesa, headless
    libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
    # Vulkan through lavapipe; xcb for its window surface, and Xvfb (with xauth, which xvfb-run calls) for the
    # test that draws into one
    libvulkan-dev mesa-vulkan-drivers glslc vulkan-validationlayers libxcb1-dev xvfb xauth
    # SPIR-V validation of the programs bundles name (its library and headers), and spirv-val for the tests
    spirv-tools
)
if [ "${1:-}" = "fuzz" ]; then
    # The fuzz build: clang and its runtime libraries, which hold libFuzzer and clang's sanitizer runtimes.
    packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
