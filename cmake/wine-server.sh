#!/bin/sh
# wine-server.sh start|stop PREFIX
# start: one wineserver for PREFIX that stays until stopped (or five minutes
#   after its last process, should the stop never come), with Wine's own
#   services already up. A test's Wine process then starts in a tenth of a
#   second, where a fresh server first starts the services; and those
#   services, started here, hold no test's output open (a test runner
#   waits for a test's output to close, and a service started by the test
#   keeps it open for as long as the server lives).
# stop: ends the server and whatever still runs in PREFIX.
set -eu
case $2 in /*) prefix=$2 ;; *) prefix=$PWD/$2 ;; esac
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
case $1 in
    start)
        wineserver -p300 </dev/null >/dev/null 2>&1 || true
        wine cmd /c exit </dev/null >/dev/null 2>&1 || true
        ;;
    stop)
        wineserver -k </dev/null >/dev/null 2>&1 || true
        ;;
    *)
        echo "usage: wine-server.sh start|stop PREFIX" >&2
        exit 2
        ;;
esac
