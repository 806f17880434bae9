#!/usr/bin/env bash
# The Windows phase: installs what is missing (scripts/debian-packages-windows.txt),
# builds static libpng, libjpeg and GoogleTest for Windows (scripts/windows-deps.sh),
# cross-builds the x86_64 VST 3 bundle, the host tool and the test suites with
# mingw-w64 in Release, and runs the suites and a render through the bundle
# under wine on a virtual display.
#   QUILLFEN_WINDOWS_BUILD_DIR  build tree (default build-windows)
#   QUILLFEN_WINDOWS_SUITES     test suites to build and run (default: all of
#                               "dsp lookandfeel plugin editor host")
#   QUILLFEN_JOBS               parallel jobs (default: the number of cores)
# With --bundle-only it builds the bundle and the host tool and runs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUILLFEN_WINDOWS_BUILD_DIR:-$root/build-windows}"
jobs="${QUILLFEN_JOBS:-$(nproc)}"
export QUILLFEN_JOBS="$jobs"
read -r -a suites <<< "${QUILLFEN_WINDOWS_SUITES:-dsp lookandfeel plugin editor host}"
bundle_only=0
if [ "${1:-}" = "--bundle-only" ]; then
    bundle_only=1
    suites=()
fi

phase() { printf '\n==== %s ====\n' "$*"; }

# Inside the virtual display: a wine prefix of its own, the suites, a render.
if [ "${1:-}" = "--under-display" ]; then
    export WINEPREFIX="$build/wineprefix"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    # One persistent wine server for the prefix's set-up and every test
    # program, started up front (a server still running for it serves as well).
    wineserver -p || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        phase "wine prefix"
        wineboot -i >/dev/null 2>&1 </dev/null || true
    fi
    "$root/scripts/windows-run.sh" cmd /c exit

    status=0
    for suite in "${suites[@]}"; do
        phase "$suite tests under wine"
        ctest --test-dir "$build/tests/$suite" --output-on-failure -j"$jobs" --timeout 600 || status=1
    done

    phase "Render through the Windows bundle"
    bundle="$build/plugin/Quillfen_artefacts/Release/VST3/Quillfen.vst3"
    "$root/scripts/windows-run.sh" "$build/tools/host/quillfen-host.exe" info "$bundle" || status=1
    "$root/scripts/windows-run.sh" "$build/tools/host/quillfen-host.exe" render "$bundle" "$build/quillfen-demo-windows.wav" \
        --seconds 4 || status=1
    [ -s "$build/quillfen-demo-windows.wav" ] || status=1

    wineserver -k || true
    exit "$status"
fi

start=$(date +%s)

phase "Debian packages for the Windows build"
"$root/scripts/setup-debian.sh" "$root/scripts/debian-packages-windows.txt"

phase "libpng, libjpeg and GoogleTest for Windows"
"$root/scripts/windows-deps.sh" "$build/deps"

phase "Cross-build (mingw-w64, Release)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQUILLFEN_WINDOWS_DEPS="$build/deps"
targets=(Quillfen_VST3 quillfen_host_cli)
for suite in "${suites[@]}"; do
    targets+=("quillfen_${suite}_tests")
    [ "$suite" = host ] && targets+=(quillfen_host_editor_tests)
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

if [ "$bundle_only" = 1 ]; then
    echo "Windows bundle: $build/plugin/Quillfen_artefacts/Release/VST3/Quillfen.vst3"
    exit 0
fi

xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" --under-display

phase "Windows phase passed in $(( $(date +%s) - start )) s wall; CPU time of this script and its children (user, system):"
times
