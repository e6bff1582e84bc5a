#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Velmora need.
# Only missing packages are installed; a machine that has them all is left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgbm-dev
  libglm-dev libtinygltf-dev nlohmann-json3-dev
  libcurl4-openssl-dev libzip-dev zipcmp zipmerge ziptool libssl-dev
  libfreetype-dev libharfbuzz-dev libpng-dev libjpeg62-turbo-dev libutf8proc-dev zlib1g-dev
  libcpp-httplib-dev libsqlite3-dev nginx-light
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-14 libclang-rt-14-dev
  fonts-inter fonts-noto-core fonts-material-design-icons-iconfont
  xvfb xauth x11-utils xdg-utils ca-certificates curl unzip
  dpkg-dev file clang-format
)

# The glTF validator of the content tests runs on Node.js; any node and npm will do.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
