#!/usr/bin/env bash
# Installs the system packages the build and the tests need, only those missing.
# A -dev package whose link line names a library it does not pull in gets that
# library's -dev package beside it: libwmf's pkg-config line lists -lexpat, -lpng,
# -ljpeg, -lz, -lfreetype and -lX11, but Debian's libwmf-dev depends only on some.
set -euo pipefail
pkgs=(build-essential cmake ninja-build lld qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-image-formats-plugins libgtest-dev libgmock-dev
      libbenchmark-dev libjpeg62-turbo-dev libzip-dev libwmf-dev libexpat1-dev libpng-dev zlib1g-dev libfreetype-dev libx11-dev libeigen3-dev libsuitesparse-dev units
      fontconfig fonts-liberation fonts-dejavu-core
      texlive-latex-base texlive-latex-recommended texlive-fonts-recommended poppler-utils
      xvfb openbox xdotool)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    # Only a sudo that works without a password is used: a prompt or sudo's
    # own refusal would leave the user guessing what to install.
    if ! command -v sudo >/dev/null 2>&1 || ! sudo -n true >/dev/null 2>&1; then
      echo "setup.sh: these packages are missing: ${missing[*]}" >&2
      echo "setup.sh: install them as root, then run this command again:" >&2
      echo "    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    SUDO="sudo -n"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
