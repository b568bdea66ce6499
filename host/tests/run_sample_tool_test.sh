#!/bin/sh
# Runs tools/make_sample_watermark.py as a user would: a bare file name in the current folder,
# a path into a folder that does not exist yet, --help, and a bad command line. The picture it
# writes must be host/sample/watermark.bmp byte for byte.
# Usage: run_sample_tool_test.sh PYTHON SOURCE-DIR WORK-DIR
set -u
python=$1 source=$2 work=$3
tool=$source/tools/make_sample_watermark.py
sample=$source/host/sample/watermark.bmp
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$python" "$tool" out.bmp >out.txt 2>err.txt || fail "a bare file name: status $?: $(cat err.txt)"
cmp -s out.bmp "$sample" || fail "a bare file name: out.bmp differs from $sample"

"$python" "$tool" new/folder/out.bmp >out.txt 2>err.txt || fail "a new folder: status $?: $(cat err.txt)"
cmp -s new/folder/out.bmp "$sample" || fail "a new folder: the picture differs from $sample"

"$python" "$tool" --help >out.txt 2>err.txt || fail "--help: status $?"
grep -q "usage:" out.txt || fail "--help printed no usage: $(cat out.txt)"
[ -e ./--help ] && fail "--help was taken for a file name"

"$python" "$tool" one.bmp two.bmp >out.txt 2>err.txt
[ $? -eq 2 ] || fail "two file names: status not 2"
[ -e one.bmp ] && fail "two file names: a picture was written"

[ $failures -eq 0 ] && echo "all sample tool checks passed"
exit $failures
