# Checks shared by check_install.sh and check_package.sh; sourced, not run.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_files() {  # ROOT FILE...: every FILE lies under ROOT
  root=$1; shift
  for file in "$@"; do
    [ -f "$root/$file" ] || fail "$file is missing from $root"
  done
}

# Runs the program with no settings from a folder of its own, as a user would after installing:
# it must find its plug-in and the sample picture in the installed tree, and write a PNG. The
# picture is the installed one: in share/watermark_preview/sample/, or where the pattern says.
# Usage: expect_sample_render EMULATOR-OR-EMPTY PROGRAM WORK-DIR [PICTURE-PATTERN]
expect_sample_render() {
  emulator=$1 program=$2 elsewhere=$3
  picture=${4:-'share[\\/]watermark_preview[\\/]sample[\\/]watermark\.bmp'}
  rm -rf "$elsewhere" && mkdir -p "$elsewhere" || return 1
  (cd "$elsewhere" && env -u LD_LIBRARY_PATH $emulator "$program" -o out.png >out.txt 2>err.txt)
  status=$?
  [ $status -eq 0 ] || fail "$program exited with $status: $(cat "$elsewhere/err.txt")"
  signature=$(head -c 8 "$elsewhere/out.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')
  [ "$signature" = "89504e470d0a1a0a" ] || fail "$program wrote no PNG file"
  grep -qE "$picture" "$elsewhere/out.txt" ||
    fail "$program did not use the installed sample picture: $(cat "$elsewhere/out.txt")"
}

# Linux: the installed binaries find their libraries relative to themselves and through nothing
# in the build tree. Usage: expect_runpath BINARY RUNPATH BUILD-DIR
expect_runpath() {
  dynamic=$(readelf -d "$1")
  runpath=$(printf '%s\n' "$dynamic" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "$2" ] || fail "$1 has RUNPATH \"$runpath\", expected \"$2\""
  printf '%s\n' "$dynamic" | grep -qF "$3" && fail "$1 still names the build tree $3"
  return 0
}

# Windows: the folder of each bitness's tree and the tools that read its binaries.
windows_tree_triplet() {  # TREE: x86 or x64
  case $1 in x86) echo i686-w64-mingw32 ;; x64) echo x86_64-w64-mingw32 ;; esac
}
# The sample picture beside the installed Windows host, in TREE/sample/.
windows_sample_pattern() { echo "$1[\\/]sample[\\/]watermark\.bmp"; }
