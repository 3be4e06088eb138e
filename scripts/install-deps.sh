#!/usr/bin/env bash
# Installs the Debian packages Zentrop needs to build, run and test.
# Packages already present are skipped; apt-get runs only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libglfw3-dev libftgl-dev libfreetype-dev libglu1-mesa-dev libgl1-mesa-dev
  libgl1-mesa-dri libx11-dev libx11-xcb-dev libxrandr-dev libxext-dev libxtst-dev
  xvfb xauth xdotool x11-utils imagemagick
  ocl-icd-opencl-dev ocl-icd-libopencl1 opencl-headers pocl-opencl-icd clinfo
  fonts-sil-charis zenity
  libgtest-dev libgmock-dev libbenchmark-dev libacl1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
