#!/usr/bin/env bash
# Builds the libraries the Windows build needs and no Debian package ships for
# mingw-w64: static libpng and libjpeg (from Debian's own source packages) and
# GoogleTest (from the sources libgtest-dev installs), into a prefix:
#   scripts/windows-deps.sh <prefix>
# Work already done is skipped. The source packages are fetched through a
# private apt configuration under <prefix>/apt; the system's stays untouched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
work="$prefix/src"
jobs="${QUILLFEN_JOBS:-$(nproc)}"
mkdir -p "$work" "$prefix/lib" "$prefix/include"

# The main archive of the mirror the system uses, as a deb-src line.
source_line() {
    local uri suite
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
        suite=$(awk '/^Suites:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
    else
        read -r uri suite < <(awk '$1 == "deb" && $2 !~ /^\[/ { print $2, $3; exit }' /etc/apt/sources.list)
    fi
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
}

fetch_source() { # <source package> -> prints the unpacked directory
    local package=$1 apt="$prefix/apt"
    local dir
    dir=$(find "$work" -maxdepth 1 -type d -name "$package-*" | head -n1)
    if [ -z "$dir" ]; then
        mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
        source_line > "$apt/sources.list"
        local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
        [ -f "$apt/updated" ] || { apt-get "${opts[@]}" update -qq >&2 && touch "$apt/updated"; }
        (cd "$work" && apt-get "${opts[@]}" source -qq "$package" >&2)
        dir=$(find "$work" -maxdepth 1 -type d -name "$package-*" | head -n1)
    fi
    echo "$dir"
}

cross_build() { # <source dir> <build dir> <target> [cmake options...]: configures and builds one target
    local src=$1 build=$2 target=$3
    shift 3
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        "${launcher[@]}" -Wno-dev "$@" >/dev/null
    cmake --build "$build" -j"$jobs" --target "$target" >/dev/null
}

if [ ! -f "$prefix/lib/libpng.a" ]; then
    echo "libpng for Windows"
    src=$(fetch_source libpng1.6)
    # Compiled directly: the prebuilt configuration header is what the
    # library's own build would generate for this target.
    out="$work/libpng-build"
    rm -rf "$out" && mkdir -p "$out"
    cp "$src/scripts/pnglibconf.h.prebuilt" "$out/pnglibconf.h"
    objects=()
    for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
        x86_64-w64-mingw32-gcc-posix -O2 -DPNG_ARM_NEON_OPT=0 -I"$out" -I"$src" -c "$src/$f.c" -o "$out/$f.o" &
        objects+=("$out/$f.o")
    done
    wait
    rm -f "$out/libpng.a"
    x86_64-w64-mingw32-ar rcs "$out/libpng.a" "${objects[@]}"
    cp "$src/png.h" "$src/pngconf.h" "$out/pnglibconf.h" "$prefix/include/"
    cp "$out/libpng.a" "$prefix/lib/libpng.a"
fi

if [ ! -f "$prefix/lib/libjpeg.a" ]; then
    echo "libjpeg-turbo for Windows"
    src=$(fetch_source libjpeg-turbo)
    out="$work/libjpeg-build"
    cross_build "$src" "$out" jpeg-static -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    # JUCE's loader compiles with JPEG_INTERNALS, which needs the internal header.
    cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$src/jpegint.h" "$out/jconfig.h" "$prefix/include/"
    # JUCE's loader names jpeglib's boolean inside its own namespace: declare it
    # there even when <rpcndr.h> declared it globally (the same unsigned char).
    sed -i 's|^#ifndef __RPCNDR_H__ .*$|#if 1 /* boolean in every namespace that includes this */|' "$prefix/include/jconfig.h"
    grep -q '^#if 1 /\* boolean' "$prefix/include/jconfig.h"
    cp "$out/libjpeg.a" "$prefix/lib/libjpeg.a"
fi

if [ ! -f "$prefix/lib/libgtest.a" ]; then
    echo "GoogleTest for Windows"
    out="$work/gtest-build"
    cross_build /usr/src/googletest "$out" gtest_main -DBUILD_GMOCK=OFF
    # Debian keeps the headers in /usr/include; they are the same for every target.
    cp -r /usr/include/gtest "$prefix/include/"
    cp "$out/lib/libgtest.a" "$out/lib/libgtest_main.a" "$prefix/lib/"
fi

echo "Windows libraries in $prefix"
