#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Orvane need.
# Idempotent: packages already present are left alone; the package lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache mold
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-multimedia-dev qt6-svg-dev qt6-shadertools-dev qt6-5compat-dev qt6-positioning-dev
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtquick-dialogs
  qml6-module-qt5compat-graphicaleffects qml6-module-qtmultimedia
  qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins
  libgl-dev libxkbcommon-dev libx11-dev libx11-xcb-dev libxi-dev libxcb1-dev libxcb-ewmh-dev
  libpulse-dev libsystemd-dev libarchive-dev libvpx-dev
  libudev-dev libxtst-dev pulseaudio gstreamer1.0-plugins-base
  xvfb xauth x11-utils x11-xserver-utils dbus dbus-x11 dbus-bin
  fonts-inter fonts-dejavu-core sound-theme-freedesktop
  adwaita-icon-theme fonts-material-design-icons-iconfont fonts-materialdesignicons-webfont
  imagemagick
  gstreamer1.0-tools gstreamer1.0-plugins-good gstreamer1.0-libav
  python3-dbusmock
  libxext-dev libxfixes-dev
  xcompmgr
  libssl-dev openssl
  libglib2.0-bin
  geoclue-2.0 libqt6positioning6-plugins
  libglib2.0-dev gsettings-desktop-schemas
  libicu-dev
  libecal2.0-dev evolution-data-server
  libkissfft-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
