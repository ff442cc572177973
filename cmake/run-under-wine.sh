#!/bin/sh
# run-under-wine.sh PREFIX [PROGRAM ARGS...]
# Runs a Windows program under Wine in PREFIX, making the prefix on first
# use. With no program it only makes the prefix. Wine never offers to
# install Mono or Gecko here, and prints nothing of its own.
#
# A new prefix is made ready for real windows:
# - Wine's own fonts are copied into C:\windows\Fonts (a fresh prefix has
#   none there, and "MS Shell Dlg" then falls back to another face);
# - an installed CJK face stands in for "MS UI Gothic", the Japanese
#   interface font, or Japanese texts show as boxes;
# - SYMPROPS_WINE_DPI=N (when the prefix is made) sets the screen to N
#   pixels per inch (HKCU\Control Panel\Desktop LogPixels).
set -eu
prefix=$1
shift
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

cjk_face() {
    fc-list 2>/dev/null | grep -o 'Noto Sans CJK JP' | head -n 1
}

mkdir -p "$prefix"
# Tests may start in parallel: one of them makes the prefix, the rest wait.
(
    flock 9
    if [ ! -f "$prefix/.made" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
        fonts="$prefix/drive_c/windows/Fonts"
        mkdir -p "$fonts"
        [ -d /usr/share/wine/fonts ] && cp -n /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
        reg="$prefix/view-settings.reg"
        {
            printf 'REGEDIT4\r\n\r\n'
            face=$(cjk_face)
            if [ -n "$face" ]; then
                printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
                printf '"MS UI Gothic"="%s"\r\n"MS Gothic"="%s"\r\n"MS PGothic"="%s"\r\n\r\n' "$face" "$face" "$face"
            fi
            if [ -n "${SYMPROPS_WINE_DPI:-}" ]; then
                printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:%08x\r\n\r\n' "$SYMPROPS_WINE_DPI"
            fi
        } >"$reg"
        wine regedit /S "$(printf 'Z:%s' "$reg" | tr / '\\')" >/dev/null 2>&1 || true
        # The screen's pixels per inch are read when the server starts.
        wineserver -w
        touch "$prefix/.made"
    fi
) 9>"$prefix.lock"

[ $# -eq 0 ] && exit 0
status=0
wine "$@" || status=$?
exit $status
