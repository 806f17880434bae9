#!/usr/bin/env bash
# Installs what is missing, builds everything, runs the benchmarks, installs the
# plug-in where Linux hosts look for it and renders a demo through the
# installed bundle.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"

build="${QUILLFEN_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"

# The plug-in loads JUCE's GUI code: give it a display when there is none.
with_display() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
    else
        "$@"
    fi
}

if [ -x "$build/tools/benchmarks/quillfen_benchmarks" ]; then
    "$build/tools/benchmarks/quillfen_benchmarks"
fi

if [ -x "$build/tools/host/quillfen_host_benchmark" ]; then
    with_display "$build/tools/host/quillfen_host_benchmark"
fi

bundle="$build/plugin/Quillfen_artefacts/Release/VST3/Quillfen.vst3"
if [ ! -d "$bundle" ]; then
    echo "the plug-in bundle was not built: $bundle" >&2
    exit 1
fi

installed="$HOME/.vst3/Quillfen.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$installed"
cp -R "$bundle" "$installed"

wav="${QUILLFEN_DEMO_WAV:-$root/quillfen-demo.wav}"
with_display "$build/tools/host/quillfen-host" render "$installed" "$wav" --seconds 8

# The Windows x86_64 bundle, cross-built from the same sources.
windows_build="${QUILLFEN_WINDOWS_BUILD_DIR:-$root/build-windows}"
QUILLFEN_WINDOWS_BUILD_DIR="$windows_build" "$root/scripts/test-windows.sh" --bundle-only

echo
echo "Plug-in installed: $installed"
echo "Demo rendered:     $wav"
echo "Windows bundle:    $windows_build/plugin/Quillfen_artefacts/Release/VST3/Quillfen.vst3"
