#!/usr/bin/env bash
# Runs a test program on a virtual X server of its own: tests that show windows and read
# them back can then run side by side without covering each other's windows. The server
# picks a free display itself and names it once it accepts connections.
#
#   run-on-own-screen.sh program [arguments...]
set -uo pipefail

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$display_file"' EXIT

for _ in $(seq 300); do
    [ -s "$display_file" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "run-on-own-screen: the X server did not start" >&2
        exit 1
    fi
    sleep 0.1
done
display="$(head -n 1 "$display_file")"
if [ -z "$display" ]; then
    echo "run-on-own-screen: the X server named no display within 30 seconds" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
