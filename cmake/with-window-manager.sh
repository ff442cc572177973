#!/bin/sh
# with-window-manager.sh COMMAND [ARGS...]
# Runs COMMAND on the current X display with openbox managing its windows,
# for a virtual display that has none: without a window manager Wine's
# windows get no title bar, keys are lost once the pointer leaves a window,
# and ending a dialog takes about two seconds. On a display that already
# has a window manager nothing is started.
set -eu
wm=""
if [ -n "${DISPLAY:-}" ] && command -v openbox >/dev/null 2>&1 && [ -z "${SYMPROPS_KEEP_WM:-}" ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # openbox owns the screen once it answers; a short wait is enough.
    sleep 0.5
fi
status=0
SYMPROPS_KEEP_WM=1 "$@" || status=$?
[ -n "$wm" ] && kill "$wm" 2>/dev/null || true
exit $status
