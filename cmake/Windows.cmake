# Windows builds with mingw-w64 (toolchain file cmake/mingw-w64-x86_64.cmake).
# Debian's JUCE decodes images and compresses with the system's zlib, libpng and
# libjpeg; here they are static libraries built by scripts/windows-deps.sh
# into QUILLFEN_WINDOWS_DEPS. Test programs run through wine.
if(NOT MINGW)
    message(FATAL_ERROR "Windows builds are cross-built with mingw-w64: use cmake/mingw-w64-x86_64.cmake")
endif()

set(QUILLFEN_WINDOWS_DEPS "$ENV{QUILLFEN_WINDOWS_DEPS}" CACHE PATH
    "Prefix with the static libpng, libjpeg and GoogleTest for Windows (scripts/windows-deps.sh)")
if(NOT EXISTS "${QUILLFEN_WINDOWS_DEPS}/lib/libpng.a")
    message(FATAL_ERROR "no Windows libraries in '${QUILLFEN_WINDOWS_DEPS}': run scripts/windows-deps.sh <prefix> "
                        "and configure with -DQUILLFEN_WINDOWS_DEPS=<prefix>")
endif()

# Static archives by file name: the DLL must not need zlib1.dll and friends.
find_library(QUILLFEN_WIN_ZLIB NAMES libz.a REQUIRED)
set(QUILLFEN_WIN_PNG "${QUILLFEN_WINDOWS_DEPS}/lib/libpng.a")
set(QUILLFEN_WIN_JPEG "${QUILLFEN_WINDOWS_DEPS}/lib/libjpeg.a")

target_include_directories(juce_core INTERFACE "${QUILLFEN_WINDOWS_DEPS}/include")
target_link_libraries(juce_core INTERFACE "${QUILLFEN_WIN_ZLIB}")
target_link_libraries(juce_graphics INTERFACE "${QUILLFEN_WIN_PNG}" "${QUILLFEN_WIN_JPEG}" "${QUILLFEN_WIN_ZLIB}")
# No FLAC or Ogg Vorbis libraries for this target.
target_compile_definitions(juce_audio_formats INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

# GoogleTest cross-built into the same prefix.
list(APPEND CMAKE_FIND_ROOT_PATH "${QUILLFEN_WINDOWS_DEPS}")

# Test programs run under wine: list the tests when ctest runs (not at build
# time), through the wrapper that gives wine a prefix and keeps its
# background processes off ctest's pipes.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/windows-run.sh")
