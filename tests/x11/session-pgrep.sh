#!/usr/bin/env bash
# The pgrep the test's own Orca finds on its PATH, as "pgrep": Orca asks it
# for the other Orcas of the user, and will not start beside one. Of the
# processes the machine's pgrep finds, it names those on this session bus
# only: an Orca of the same user on a session of its own (the user's own
# screen reader, the Orca of another run of the tests) is no other instance
# of this one.
#
# usage: pgrep PGREP-ARGUMENT... (through a link named pgrep)
set -uo pipefail
status=1
for pid in $(/usr/bin/pgrep "$@"); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null \
        | grep -qxF "DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-}"; then
        echo "$pid"
        status=0
    fi
done
exit "$status"
