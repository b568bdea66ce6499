#!/bin/sh
# Runs the real wmpreview program (under the emulator on Windows): the default run, --help, and
# the exit codes and messages of a bad option and of a missing plug-in. Every other case runs
# in-process in host_e2e_test; this checks what only the program itself does.
# Usage: run_wmpreview_test.sh EMULATOR-OR-EMPTY PROGRAM WORK-DIR
set -u
emulator=$1 program=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() { $emulator "$program" "$@" >out.txt 2>err.txt; echo $? >status.txt; }
expect_status() { [ "$(cat status.txt)" = "$1" ] || fail "$2: exit status $(cat status.txt), expected $1"; }
expect_in() { grep -qF -- "$2" "$1" || fail "$3: $1 lacks \"$2\": $(cat "$1")"; }

run
expect_status 0 "default run"
[ -s preview.png ] || fail "default run wrote no preview.png"
expect_in out.txt "wrote preview.png" "default run"
expect_in out.txt "documentsize_x=21000" "default run"
expect_in out.txt "watermark.bmp" "default run"
[ -s err.txt ] && fail "default run printed to stderr: $(cat err.txt)"

run --help
expect_status 0 "--help"
expect_in out.txt "--contact-sheet" "--help"
expect_in out.txt "piw_positiony_inch" "--help"

run --no-such-option
expect_status 1 "unknown option"
expect_in err.txt 'unknown option "--no-such-option"' "unknown option"
[ -s out.txt ] && fail "unknown option printed to stdout"

run --plugin no-such-plugin.dll piw_size=100
expect_status 3 "missing plug-in"
expect_in err.txt "cannot load the plug-in" "missing plug-in"

[ $failures -eq 0 ] && echo "all wmpreview program checks passed"
exit $failures
