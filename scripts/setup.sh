#!/usr/bin/env bash
# Installs the system packages the build and the tests need, only those missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build qt6-base-dev libgtest-dev libgmock-dev
      libbenchmark-dev libjpeg62-turbo-dev libzip-dev libeigen3-dev units)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup.sh: missing packages (${missing[*]}) and no sudo: run this script as root, or install them first with apt-get as root." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
