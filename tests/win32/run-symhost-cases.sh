#!/bin/sh
# run-symhost-cases.sh PREFIX SYMHOST_EXE CASES_DIR CASE_CHECK [CASE...]
#
# Every folder of CASES_DIR (tests/scripts), or the named ones, through
# `wine symhost.exe run`, with the options the native case test gives
# (tests/unit/ScriptCasesTest.cpp), judged by the same code: CASE_CHECK is
# the native tests/support/case_check, which compares the exit status, the
# expected error text, the log line by line, the document (or that it was
# left alone), the standard output and the registry file.
#
# Under Wine:
# - the user locale of a process is fixed when it starts, from LC_ALL
#   (nothing in-process changes GetUserDefaultLCID), so each case's --locale
#   picks LC_ALL for its wine process from the table below;
# - HKEY_CURRENT_USER\Software exists already and keeps its spelling, so a
#   key the library makes as "SOFTWARE\Tessaly\..." reads back as
#   "Software\Tessaly\...": registry key paths compare without regard to case.
# Cases that cannot run the same under Wine are listed in SKIPPED with the
# reason, and reported, never dropped silently.
set -eu

prefix=$1
symhost=$2
cases=$3
check=$4
shift 4
if [ ! -x "$check" ]; then
    echo "run-symhost-cases.sh: $check is missing: build the native tree first (make build)" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
# The prefix is made once, shared with the other tests under Wine.
sh "$here/../../cmake/run-under-wine.sh" "$prefix"

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# One server for all the cases: a process start then costs a fraction of a
# second. It ends by itself a few seconds after the last process.
wineserver -p5 2>/dev/null || true

# case name<TAB>reason
SKIPPED=""

# The Unix locale that gives a Wine process the user locale LCID.
unix_locale() {
    case $(printf %s "$1" | tr "A-FX" "a-fx") in
        1033|0x409|0x0409) echo en_US.UTF-8 ;;
        2057|0x809|0x0809) echo en_GB.UTF-8 ;;
        1031|0x407|0x0407) echo de_DE.UTF-8 ;;
        1036|0x40c|0x040c) echo fr_FR.UTF-8 ;;
        1041|0x411|0x0411) echo ja_JP.UTF-8 ;;
        1028|0x404|0x0404) echo zh_TW.UTF-8 ;;
        1042|0x412|0x0412) echo ko_KR.UTF-8 ;;
        2052|0x804|0x0804) echo zh_CN.UTF-8 ;;
        3076|0xc04|0x0c04) echo zh_HK.UTF-8 ;;
        4100|0x1004) echo zh_SG.UTF-8 ;;
        1049|0x419|0x0419) echo ru_RU.UTF-8 ;;
        1040|0x410|0x0410) echo it_IT.UTF-8 ;;
        3082|0xc0a|0x0c0a) echo es_ES.UTF-8 ;;
        1043|0x413|0x0413) echo nl_NL.UTF-8 ;;
        1045|0x415|0x0415) echo pl_PL.UTF-8 ;;
        1046|0x416|0x0416) echo pt_BR.UTF-8 ;;
        1053|0x41d|0x041d) echo sv_SE.UTF-8 ;;
        1055|0x41f|0x041f) echo tr_TR.UTF-8 ;;
        1029|0x405|0x0405) echo cs_CZ.UTF-8 ;;
        *) echo "" ;;
    esac
}

# Windows spelling of a Unix path (Wine maps Z: to /).
win() { echo "Z:$1"; }

work_root=$(mktemp -d "${TMPDIR:-/tmp}/symhost-cases.XXXXXX")
trap 'rm -rf "$work_root"' EXIT

passed=0
failed=0
skipped=0
failures=""

if [ $# -gt 0 ]; then names="$*"; else names=$(cd "$cases" && ls -d */ | tr -d / | sort); fi

for name in $names; do
    dir="$cases/$name"
    reason=$(printf '%s' "$SKIPPED" | awk -F '\t' -v n="$name" '$1 == n { print $2 }')
    if [ -n "$reason" ]; then
        echo "SKIP $name: $reason"
        skipped=$((skipped + 1))
        continue
    fi

    work="$work_root/$name"
    mkdir -p "$work"
    # A folder documents/ is a batch over it.
    if [ -d "$dir/documents" ]; then input=documents; else input=$(ls "$dir" | grep '^document\.' | head -n 1); fi
    cp -R "$dir/$input" "$work/$input"
    [ -f "$dir/registry.json" ] && cp "$dir/registry.json" "$work/registry.json"

    set -- run "$(win "$work/$input")" --registry "$(win "$work/registry.json")" --log "$(win "$work/log")"
    [ -f "$dir/script" ] && set -- "$@" --script "$(win "$dir/script")"
    locale=0x0409
    if [ -f "$dir/args" ]; then
        # shellcheck disable=SC2046
        set -- "$@" $(cat "$dir/args")
        locale=$(awk '{ for (i = 1; i < NF; ++i) if ($i == "--locale") print $(i + 1) }' "$dir/args" | tail -n 1)
        [ -n "$locale" ] || locale=0x0409
    fi
    lc=$(unix_locale "$locale")
    if [ -z "$lc" ]; then
        echo "SKIP $name: no Unix locale known here for LCID $locale"
        skipped=$((skipped + 1))
        continue
    fi

    status=0
    LC_ALL=$lc wine "$symhost" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?

    if "$check" "$dir" "$work" "$status"; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
        failures="$failures $name"
    fi
done

echo "symhost cases: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] || { echo "failed:$failures"; exit 1; }
