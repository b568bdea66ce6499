#!/bin/sh
# Runs the real wmpreview program (under the emulator on Windows): the default run, --help, the
# exit codes and messages of a bad option and of a missing plug-in, every example command of the
# front page (README.md) and the guides in docs/ as written, and on Linux a named pipe as the picture and /dev/null as the settings. Every
# other case runs in-process in host_e2e_test; this checks what only the program itself does.
# Usage: run_wmpreview_test.sh EMULATOR-OR-EMPTY PROGRAM WORK-DIR SOURCE-DIR
set -u
emulator=$1 program=$2 work=$3 source=$4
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

. "$(dirname "$0")/other_processors.sh"
# Each plug-in built for another processor (from the other Windows builds): the system refuses
# it with a bare "bad format", the program names the plug-in's processor.
others=$(other_processor_plugins)
[ -z "$others" ] && [ -n "$emulator" ] &&
    echo "skipped: a plug-in of another processor (no WMP_OTHER_PROCESSOR_BUILDS)"
printf '%s\n' "$others" | while read -r plugin processor; do
    [ -n "$plugin" ] || continue
    run --plugin "$plugin" piw_size=100
    expect_status 3 "a plug-in for $processor"
    expect_in err.txt "it is a plug-in built for $processor Windows, and this program is built for" \
        "a plug-in for $processor"
    [ "$(wc -l <err.txt)" -eq 1 ] || fail "a plug-in for $processor: not one line: $(cat err.txt)"
done >others.txt
cat others.txt
failures=$((failures + $(grep -c '^FAIL' others.txt)))

# The host looks at the picture before the plug-in does; opening a named pipe to look would wait
# for a writer for ever, so a regression ends here by the timeout, not by hanging. Under Wine the
# pipe is a file of the Linux machine, which Windows' calls refuse to open.
mkfifo fifo.bmp
timeout 60 $emulator "$program" piw_filepath=fifo.bmp piw_size=1000 -o fifo.png >out.txt 2>err.txt
echo $? >status.txt
expect_status 0 "a named pipe as the picture"
expect_in err.txt 'wmpreview: warning: the watermark picture "fifo.bmp"' "a named pipe"
[ -s fifo.png ] || fail "a named pipe as the picture: no preview written"
if [ -z "$emulator" ]; then
    expect_in err.txt '"fifo.bmp" is not a regular file' "a named pipe"
    run -s /dev/null
    expect_status 1 "-s /dev/null"
    expect_in err.txt "the settings file /dev/null holds no KEY=VALUE pair" "-s /dev/null"
fi

# A settings source is bounded: a device that never ends, a file far bigger than settings are,
# and a giant line without '=' each end with one short line and exit status 2, on both hosts.
# The device by a name in the work folder: the emulated arm64 Wine's root folder is its own
# unpacked tree, which has no /dev/zero.
ln -sf /dev/zero zero-device
timeout 60 $emulator "$program" -s zero-device -o zero.png >out.txt 2>err.txt
echo $? >status.txt
expect_status 2 "-s /dev/zero"
expect_in err.txt "holds more than 1 MiB" "-s /dev/zero"
[ -e zero.png ] && fail "-s /dev/zero wrote a picture"
awk 'BEGIN { for (i = 0; i < 80000; ++i) print "piw_size=1000" }' >big.txt
run -s big.txt
expect_status 2 "a 1 MiB settings file"
expect_in err.txt "the settings file big.txt holds more than 1 MiB" "a 1 MiB settings file"
awk 'BEGIN { for (i = 0; i < 20000; ++i) printf "0123456789"; print "" }' >long-line.txt
run -s long-line.txt
expect_status 2 "a 200000-byte line without '='"
expect_in err.txt "line 1 has no '=': \"0123456789" "a 200000-byte line without '='"
expect_in err.txt '"... (200000 bytes)' "a 200000-byte line without '='"
[ "$(wc -c <err.txt)" -lt 300 ] || fail "a 200000-byte line: $(wc -c <err.txt) bytes of error"

# "-" is standard input for -s and standard output for -o, as in other command-line tools; the
# image on standard output is byte for byte the file's, and the summary goes to stderr.
printf 'documentsize_x=21000\npiw_size=500\n' >pipe-settings.txt
run -s pipe-settings.txt -o from-file.png
$emulator "$program" -s - -o from-stdin.png <pipe-settings.txt >out.txt 2>err.txt
echo $? >status.txt
expect_status 0 "-s -"
cmp -s from-file.png from-stdin.png || fail "-s -: not the picture -s FILE paints"
$emulator "$program" -s pipe-settings.txt -o - >to-stdout.png 2>err.txt </dev/null
echo $? >status.txt
expect_status 0 "-o -"
cmp -s from-file.png to-stdout.png || fail "-o -: standard output is not the PNG file's bytes"
expect_in err.txt "wrote standard output (PNG" "-o -"
$emulator "$program" -s pipe-settings.txt -o - --format bmp >to-stdout.bmp 2>err.txt </dev/null
[ "$(head -c 2 to-stdout.bmp)" = "BM" ] || fail "-o - --format bmp: standard output is no BMP"

# The documentation's examples, each as a user pastes it in the repository's root after the first
# command has built build/linux/bin/wmpreview: that command, the first of the front page, must
# build there.
readme=$source/README.md
awk '/^```sh/ { inside = 1; next } /^```/ { if (inside) exit } inside' "$readme" >first-block.txt
# The first command is tools/preview.sh, which builds there.
grep -qxF "tools/preview.sh" first-block.txt &&
    grep -qF -- '-B "$root/build/linux"' "$source/tools/preview.sh" ||
    fail "the README's first command does not build build/linux: $(cat first-block.txt)"
# Commands in sh blocks and in inline code, of the front page and of every guide in docs/ (the
# examples live in docs/using.md), each line the page's name, a tab and the command. A line that
# ends in a backslash goes on in the next, which the shell reads as one line without the
# backslash and the line break.
: >examples.txt
tab=$(printf '\t')
for page in "$readme" "$source"/docs/*.md; do
  awk -v page="${page#"$source"/}" '
    /^```/ { block = !block; next }
    block && joining { command = command $0 }
    block && !joining && /^build\/linux\/bin\/wmpreview/ { command = $0; joining = 1 }
    joining && /\\$/ { sub(/\\$/, "", command); next }
    joining { print page "\t" command; joining = 0 }
    !block {
        line = $0
        while (match(line, /`build\/linux\/bin\/wmpreview[^`]*`/)) {
            print page "\t" substr(line, RSTART + 1, RLENGTH - 2)
            line = substr(line, RSTART + RLENGTH)
        }
    }' "$page" >>examples.txt
done
grep -q "^docs/using.md$tab" examples.txt || fail "docs/using.md shows no wmpreview example"
examples=0
mkdir -p readme/host/sample && cp "$source/host/sample/watermark.bmp" \
    "$source/host/sample/my-settings.txt" readme/host/sample/ || fail "no sample files to copy"
while IFS=$tab read -r page example; do
    examples=$((examples + 1))
    # The program the build made (under the emulator) in place of the page's path to it.
    command="$emulator \"$program\"${example#build/linux/bin/wmpreview}"
    (cd readme && sh -c "$command" >../out.txt 2>../err.txt)
    echo $? >status.txt
    expect_status 0 "$page example: $example"
    # On Windows the display's resolution decides: --dpi asking for another earns one note.
    case $example in *--dpi*) [ -n "$emulator" ] && [ "$(wc -l <err.txt)" -eq 1 ] &&
        grep -q '^wmpreview: note: rendered at [0-9]* dpi instead of ' err.txt && : >err.txt ;; esac
    [ -s err.txt ] && fail "$page example printed to stderr: $example: $(cat err.txt)"
    written=$(sed -n 's/^wrote \([^ ]*\) (.*/\1/p' out.txt)
    [ -n "$written" ] && [ -s "readme/$written" ] || fail "$page example wrote no file: $example"
done <examples.txt
[ $examples -ge 5 ] || fail "found $examples example commands in the documentation, expected the five: $(cat examples.txt)"

[ $failures -eq 0 ] && echo "all wmpreview program checks passed"
exit $failures
