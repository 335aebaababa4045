# Debian packages the program needs to build, test and run. Sourced by
# scripts/test.sh and scripts/run.sh; installs only what is missing.
QX_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang
  libsqlite3-dev libhidapi-dev libudev-dev
  qt6-base-dev libgl-dev
  # the tests switch Qt's accessibility on as a screen reader would (test_app)
  qt6-base-private-dev
  libx11-dev libxi-dev libxtst-dev libxcb1-dev libxcb-xinput-dev libxcb-xkb-dev
  libxkbcommon-dev libxkbcommon-x11-dev libglib2.0-dev gsettings-desktop-schemas libfontconfig-dev
  # Wayland: the window on Qt's Wayland plugin, typing through the virtual
  # keyboard protocol (its client code made by wayland-scanner)
  qt6-wayland libwayland-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  xvfb xauth x11-xkb-utils fonts-open-sans fonts-dejavu-core
  # the system font the window's Chinese, Japanese and Korean texts are drawn in
  fonts-noto-cjk
  # the Debian package and its checks; rsvg-convert draws the skin and icon
  # (scripts/make-skin.py); gtk-launch starts a program from its launcher entry
  dpkg-dev file binutils desktop-file-utils appstream lintian librsvg2-bin libgtk-3-bin
  # a private message bus for the tests of the system's battery service (UPower)
  # and of the desktop portal
  dbus-daemon
  # a real Wayland compositor for the tests, run headless as an unprivileged
  # account (setpriv), with XWayland, a client that shows the keys it gets and
  # screenshots
  sway xwayland wev grim util-linux
  # the window as a screen reader and a keyboard user meet it (scripts/accessibility-check.sh)
  at-spi2-core python3-pyatspi xdotool imagemagick
)

qx_install_missing() {
  local missing=()
  for p in "${QX_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
