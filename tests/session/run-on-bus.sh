#!/bin/sh
# Runs a program on a private session bus whose configuration is the tests'
# own. The bus can start only the services named with --service, never the
# machine's others: an installed notification daemon, file manager, clipboard
# manager, keyring, portal backend or polkit agent would otherwise be started
# by the first call to its name and answer in place of a test's stand-in, or
# where the test expects no one.
# Usage: run-on-bus.sh [--keyring] [--service NAME]... [--] <program> [arguments...]
# --keyring starts a fresh, unlocked gnome-keyring on the bus for the program's
# secrets (in the HOME and XDG folders it is given: the callers' temporary ones).
# --service NAME lets the bus start the machine's service of that bus name, as
# its .service file in /usr/local/share or /usr/share/dbus-1/services says.
# The settings portal is shown only the backends among them.
set -eu
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/mulvo-bus.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
trap 'exit 143' INT TERM
case "$sandbox" in
  *[\&\<\>\"\']*) echo "run-on-bus: the temporary folder $sandbox cannot stand in a bus configuration" >&2; exit 1 ;;
esac
mkdir "$sandbox/services" "$sandbox/portals"
keyring=0
while [ $# -gt 0 ]; do
  case "$1" in
    --keyring) keyring=1; shift ;;
    --service)
      name=${2:-}
      case "$name" in
        ''|*[!A-Za-z0-9_.-]*) echo "run-on-bus: --service takes a bus name, say ca.desrt.dconf" >&2; exit 2 ;;
      esac
      found=
      for file in /usr/local/share/dbus-1/services/*.service /usr/share/dbus-1/services/*.service; do
        if [ -z "$found" ] && [ -f "$file" ] && grep -qxF "Name=$name" "$file"; then
          found=$file
        fi
      done
      [ -n "$found" ] || { echo "run-on-bus: no D-Bus service $name on this machine" >&2; exit 1; }
      cp "$found" "$sandbox/services/$name.service"
      for portal in /usr/share/xdg-desktop-portal/portals/*.portal; do
        if [ -f "$portal" ] && grep -qxF "DBusName=$name" "$portal"; then
          cp "$portal" "$sandbox/portals/"
        fi
      done
      shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "run-on-bus: no program given" >&2; exit 2; }

# The machine's session.conf less its service folders and included folders;
# its limits, which are far above dbus-daemon's own.
cat >"$sandbox/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=${TMPDIR:-/tmp}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$sandbox/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_incoming_unix_fds">250000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_outgoing_unix_fds">250000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="service_start_timeout">120000</limit>
  <limit name="auth_timeout">240000</limit>
  <limit name="pending_fd_timeout">150000</limit>
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_incomplete_connections">10000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="max_pending_service_starts">10000</limit>
  <limit name="max_names_per_connection">50000</limit>
  <limit name="max_match_rules_per_connection">50000</limit>
  <limit name="max_replies_per_connection">50000</limit>
</busconfig>
CONF
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
export XDG_DESKTOP_PORTAL_DIR="$sandbox/portals"
# An empty password leaves the login keyring uncreated, hence a throw-away one
# for this temporary keyring. The daemon ends with the bus. The program starts
# once the keyring holds its name: the bus cannot start one for an early call.
dbus-run-session --config-file="$sandbox/bus.conf" -- sh -c '
  keyring=$1
  shift
  if [ "$keyring" = 1 ]; then
    printf "mulvo-test" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
      tries=$((tries + 1))
      [ $tries -le 1200 ] || { echo "run-on-bus: gnome-keyring did not take its name" >&2; exit 1; }
      sleep 0.05
    done
  fi
  exec "$@"' run-on-bus "$keyring" "$@"
