#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libexpat1-dev liblua5.1-0-dev zlib1g-dev libqhull-dev libbullet-dev liblapack-dev
    qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
    libsdl2-mixer-dev qt6-svg-dev
    # The program's heap (not in the sanitizer builds, which bring their own).
    libjemalloc-dev
    xvfb xauth fonts-dejavu-core fonts-inter
    # The window tests move the pointer and press its buttons through the X test extension.
    libxcb-xtest0-dev
    zip unzip python3 imagemagick
    clang libclang-rt-14-dev
    # The asset build encodes the ".mp3" sounds the program names; the program only decodes
    # them (SDL2_mixer), no encoder is linked into it.
    lame
    # The web tests' loopback service makes its certificates with openssl.
    openssl
    # The desktop files' tests check the MIME package with update-mime-database and the
    # program's .desktop entry with desktop-file-validate.
    shared-mime-info desktop-file-utils
    # The bill-of-materials tests open the exported spreadsheet with a real reader (openpyxl);
    # without Pillow it silently drops every picture, and recommended packages are not
    # installed here, so both are named. Tests only.
    python3-openpyxl python3-pil
    # The benchmark beside LeoCAD watches LeoCAD's window through X.
    libx11-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
