#!/bin/sh
# Runs the real wmdialog program under Wine on an X display: for a table of settings, the preview
# it shows, read back from the screen by --screenshot, is pixel for pixel what wmpreview renders
# from the same settings at the same canvas size (both write 24-bit BMP files of the same layout,
# so equal pixels are equal files). Also its command-line errors, --screenshot-window and the
# screenshot examples of the front page (README.md) and the guides in docs/ as written.
# With DPI, in a Wine prefix whose display is at that resolution: a few settings only, the
# preview's pixels equal to wmpreview's in the same prefix, the preview scaled by the layout.
# Usage: run_wmdialog_test.sh EMULATOR WMDIALOG WMPREVIEW WORK-DIR SOURCE-DIR [DPI]
set -u
# The program's errors go to stderr, read here; no message box waits for a click.
export WMP_DIALOG_NO_MESSAGE_BOX=1
emulator=$1 dialog=$2 preview=$3 work=$4 source=$5 dpi=${6:-}
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/other_processors.sh"
# A path from the root of Wine's drive for the Linux root: the folder is the Linux folder.
picture="$(dirname "$dialog")/sample/watermark.bmp"
settings="$(dirname "$dialog")/sample/my-settings.txt"
# The width and height fields of a BMP file's info header.
bmp_size() { od -An -tu4 -j18 -N8 "$1" | awk '{ print $1 "x" $2 }'; }
# The pixel array of a BMP file, from the offset its file header gives.
bmp_pixels() { tail -c +$(($(od -An -tu4 -j10 -N4 "$1") + 1)) "$1"; }
# Same size and the same pixels; the headers may record different resolutions.
same_pixels() {
  [ "$(bmp_size "$1")" = "$(bmp_size "$2")" ] || return 1
  bmp_pixels "$1" >"$1.pixels" && bmp_pixels "$2" >"$2.pixels" && cmp -s "$1.pixels" "$2.pixels"
}

compare() {
  name=$1; shift
  rm -f dialog.bmp preview.bmp
  $emulator "$dialog" --screenshot dialog.bmp "$@" >dialog-out.txt 2>&1
  status=$?
  if [ $status -ne 0 ] || [ ! -s dialog.bmp ]; then
    fail "$name: wmdialog exit status $status: $(cat dialog-out.txt)"
    return
  fi
  size=$(bmp_size dialog.bmp)
  $emulator "$preview" --size "$size" --format bmp24 -o preview.bmp "$@" >preview-out.txt 2>&1 ||
    { fail "$name: wmpreview failed: $(cat preview-out.txt)"; return; }
  if [ -n "$dpi" ]; then
    same_pixels dialog.bmp preview.bmp ||
      fail "$name: the dialog's preview ($size at $dpi dpi) differs from wmpreview's"
  else
    cmp -s dialog.bmp preview.bmp || fail "$name: the dialog's preview ($size) differs from wmpreview's"
  fi
  cp dialog.bmp "last-$name.bmp"
}

a4="documentsize_x=21000 documentsize_y=29700"
if [ -n "$dpi" ]; then
  compare center $a4 piw_filepath="$picture" piw_size=1500 piw_position=center
  compare tiled $a4 piw_filepath="$picture" piw_size=500 piw_repeat=on
  compare custom-offset $a4 piw_filepath="$picture" piw_size=1000 piw_position=custom \
    piw_positionx_inch=150 piw_positiony_inch=-75
  # The layout scales: the preview's client area is 300 x 424 pixels at 96 dpi, its border
  # a few pixels whatever the resolution.
  size=$(bmp_size last-center.bmp)
  width=${size%x*} height=${size#*x}
  [ $((width * 96 / dpi)) -ge 296 ] && [ $((width * 96 / dpi)) -le 304 ] &&
    [ $((height * 96 / dpi)) -ge 420 ] && [ $((height * 96 / dpi)) -le 428 ] ||
    fail "at $dpi dpi the preview is $size, not 300x424 scaled"
  if [ $failures -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
  echo "wmdialog at $dpi dpi: all checks passed"
  exit 0
fi
for anchor in topleft topcenter topright center bottomleft bottomcenter bottomright; do
  compare "$anchor" $a4 piw_filepath="$picture" piw_size=1500 piw_position=$anchor
done
compare tiled $a4 piw_filepath="$picture" piw_size=500 piw_repeat=on
compare landscape $a4 orientation=landscape piw_filepath="$picture" piw_size=1200 piw_position=topright
compare two-pages-turned $a4 layout=2pagespersheet piw_filepath="$picture" piw_size=1200 \
  piw_position=bottomleft
compare two-pages-per-logical-page $a4 layout=2pagespersheet piw_perlogicalpage=on \
  piw_filepath="$picture" piw_size=1200 piw_position=bottomleft
compare custom-offset $a4 piw_filepath="$picture" piw_size=1000 piw_position=custom \
  piw_positionx_inch=150 piw_positiony_inch=-75
compare missing-picture $a4 piw_filepath=no-such-picture.bmp piw_size=1500 piw_position=center
compare settings-file -s "$settings"
compare custom-paper documentsize_x=30000 documentsize_y=12000 piw_filepath="$picture" \
  piw_size=800 piw_position=bottomright
compare sample

# The whole dialog holds the preview and more.
$emulator "$dialog" --screenshot whole.bmp --screenshot-window >out.txt 2>&1 ||
  fail "--screenshot-window: $(cat out.txt)"
width=$(bmp_size whole.bmp | cut -dx -f1)
[ "${width:-0}" -gt 300 ] || fail "--screenshot-window wrote $(bmp_size whole.bmp)"

$emulator "$dialog" --screenshot >out.txt 2>&1
[ $? -eq 1 ] || fail "--screenshot without a name did not exit 1"
grep -qF -- "--screenshot needs a file name" out.txt || fail "--screenshot without a name: $(cat out.txt)"
$emulator "$dialog" --screenshot-window >out.txt 2>&1
[ $? -eq 1 ] || fail "--screenshot-window alone did not exit 1"
$emulator "$dialog" --screenshot x.bmp --size 10x10 >out.txt 2>&1
[ $? -eq 1 ] || fail "--size did not exit 1"
$emulator "$dialog" --screenshot x.bmp --plugin no-such-plugin.dll >out.txt 2>&1
[ $? -eq 3 ] || fail "a missing plug-in did not exit 3"
others=$(other_processor_plugins)
[ -z "$others" ] && echo "skipped: a plug-in of another processor (no WMP_OTHER_PROCESSOR_BUILDS)"
printf '%s\n' "$others" | while read -r plugin processor; do
  [ -n "$plugin" ] || continue
  $emulator "$dialog" --screenshot x.bmp --plugin "$plugin" >out.txt 2>&1
  [ $? -eq 3 ] || fail "a plug-in for $processor did not exit 3"
  grep -qF "it is a plug-in built for $processor Windows, and this program is built for" out.txt ||
    fail "a plug-in for $processor: $(cat out.txt)"
done >others.txt
cat others.txt
failures=$((failures + $(grep -c '^FAIL' others.txt)))

# The documentation's screenshot examples (docs/using.md shows them), run in a copy of the
# repository's sample folder.
grep -h '^wine build/windows/bin/wmdialog.exe --screenshot ' "$source/README.md" \
  "$source"/docs/*.md >examples.txt
grep -q '^wine build/windows/bin/wmdialog.exe --screenshot ' "$source/docs/using.md" ||
  fail "docs/using.md shows no wmdialog --screenshot example"
mkdir -p readme/host/sample && cp "$source/host/sample/watermark.bmp" readme/host/sample/
while IFS= read -r example; do
  (cd readme && sh -c "$emulator \"$dialog\"${example#wine build/windows/bin/wmdialog.exe}" \
    >../out.txt 2>&1) || fail "documentation example: $example: $(cat out.txt)"
  written=$(echo "$example" | sed -n 's/.*--screenshot \([^ ]*\).*/\1/p')
  [ -s "readme/$written" ] || fail "documentation example wrote no $written: $example"
done <examples.txt

if [ $failures -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "wmdialog: all checks passed"
