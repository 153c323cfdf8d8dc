#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Mulvo needs.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev ccache clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine time python3 python3-yaml
  # engine, stores, checker
  libpcre2-dev libicu-dev libsimdjson-dev rapidjson-dev nlohmann-json3-dev libssl-dev
  libsecret-1-dev libsqlite3-dev libseccomp-dev
  # password gate
  libpolkit-gobject-1-dev polkitd
  # desktop layer
  qt6-base-dev qt6-base-private-dev qt6-svg-dev fonts-dejavu-core qt6-qpa-plugins qt6-image-formats-plugins libxcb1-dev libxcb-xfixes0-dev libxcb-res0-dev
  libxcb-record0-dev libxcb-xtest0-dev libxcb-damage0-dev libxcb-keysyms1-dev libxkbcommon-dev libxkbcommon-x11-dev libxcb-xinput-dev
  # headless desktop for tests
  xvfb xauth xclip xdotool x11-utils dbus dbus-x11 gnome-keyring libsecret-tools
  openbox trayer x11-xkb-utils x11-xserver-utils xterm xcompmgr
  # the desktop entries and the icon, checked in the install layout test
  desktop-file-utils
  # GLib's own launcher starts the autostart entry in the login item tests
  libglib2.0-bin
  # the desktop's settings portal, set dark through GSettings, for "Match system"
  xdg-desktop-portal xdg-desktop-portal-gtk dconf-gsettings-backend dconf-service
  # the seven clipboard managers Debian 12 ships, for the tests of the hint, the wipe and the quit
  # beside each (Diodon keeps its history through Zeitgeist, xfce4-clipman its settings in xfconf)
  copyq gpaste-2 diodon zeitgeist-core parcellite clipit qlipper xfce4-clipman xfconf
  # throw-away OpenSSH keys in the store tests
  openssh-client
  # real shells and REPL databases for the shell history tests, driven under tmux
  zsh fish xonsh tmux sqlite3
)
# The line-scan benchmark's reference (bench/line_pace, built only where it is
# found): Debian builds Hyperscan for amd64 alone.
[ "$(dpkg --print-architecture)" != amd64 ] || packages+=(libhyperscan-dev)
# Nushell comes from npm (below); a machine with Node from elsewhere has its npm already.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update
  $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# polkitd reads actions only from this folder, whatever the install prefix.
policy="$(dirname "$0")/../resources/polkit/studio.orlimont.mulvo.policy"
actions=/usr/share/polkit-1/actions
if ! cmp -s "$policy" "$actions/studio.orlimont.mulvo.policy"; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd install -D -m 0644 "$policy" "$actions/studio.orlimont.mulvo.policy"
fi

# Nushell is not packaged for Debian 12: a pinned build from npm, kept in one
# per-user tools folder so every checkout's build finds it (tests/CMakeLists.txt
# looks there the same way, then on PATH).
nu_version=0.115.1
nu_prefix="${MULVO_DEV_TOOLS:-${XDG_DATA_HOME:-$HOME/.local/share}/mulvo-dev-tools}/nushell"
nu_bin="$nu_prefix/node_modules/@nushell/linux-x64/bin/nu"
if [ ! -x "$nu_bin" ] || [ "$("$nu_bin" --version 2>/dev/null)" != "$nu_version" ]; then
  npm install --prefix "$nu_prefix" --no-save --no-audit --no-fund "@nushell/linux-x64@$nu_version" </dev/null
fi
