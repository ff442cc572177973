#!/bin/sh
# run-under-wine.sh PREFIX [PROGRAM ARGS...]
# Runs a Windows program under Wine in PREFIX, making the prefix on first
# use. With no program it only makes the prefix. Wine never offers to
# install Mono or Gecko here, and prints nothing of its own.
set -eu
prefix=$1
shift
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$prefix"
# Tests may start in parallel: one of them makes the prefix, the rest wait.
(
    flock 9
    if [ ! -f "$prefix/.made" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
        touch "$prefix/.made"
    fi
) 9>"$prefix.lock"

[ $# -eq 0 ] && exit 0
status=0
wine "$@" || status=$?
exit $status
