# Sourced by the hosts' test scripts, not run.
# The other processors' builds (WMP_OTHER_PROCESSOR_BUILDS, '|' between two): "DLL NAME" a line,
# NAME being how the hosts name the DLL's processor.
other_processor_plugins() {
  printf '%s\n' "${WMP_OTHER_PROCESSOR_BUILDS:-}" | tr '|' '\n' | while read -r build; do
    [ -n "$build" ] || continue
    tree=$(cat "$build/windows_tree.txt" 2>/dev/null) || { echo "- unknown"; continue; }
    [ "$tree" = arm64 ] && tree=ARM64
    echo "$build/bin/watermark_preview.dll $tree"
  done
}
