#!/bin/sh
# Runs a test program against the real polkitd on a private system bus of its
# own, never the machine's. Both daemons end with the script.
# Usage: run-with-polkit.sh <program> [arguments...]
set -eu
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/mulvo-polkit.XXXXXX")
# Other users reach the bus too: a probe runs as nobody.
chmod 0755 "$sandbox"
bus_pid= polkit_pid=
cleanup() {
  [ -n "$polkit_pid" ] && kill "$polkit_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$sandbox"
}
trap cleanup EXIT INT TERM
cat >"$sandbox/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$sandbox/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$sandbox/bus.conf" --nofork --nopidfile &
bus_pid=$!
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$sandbox/bus"
tries=0
until [ -S "$sandbox/bus" ]; do
  tries=$((tries + 1)); [ $tries -gt 100 ] && { echo "run-with-polkit: no bus" >&2; exit 1; }
  sleep 0.05
done
/usr/lib/polkit-1/polkitd --no-debug >"$sandbox/polkitd.log" 2>&1 &
polkit_pid=$!
tries=0
until dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q true; do
  tries=$((tries + 1)); [ $tries -gt 200 ] && { echo "run-with-polkit: polkitd did not start" >&2; cat "$sandbox/polkitd.log" >&2; exit 1; }
  sleep 0.05
done
"$@"
