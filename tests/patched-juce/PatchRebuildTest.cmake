# Builds two small programs on the patched JUCE copy cmake/PatchedJuce.cmake
# makes, changes the patches between builds (cmake --build only, no explicit
# configure) and checks that every build holds exactly the patches present,
# and that a build with nothing changed does nothing.
#
#   cmake -DQUILLFEN_SOURCE_DIR=... -DWORK_DIR=... -DNINJA=... -DCXX=... -P PatchRebuildTest.cmake

cmake_minimum_required(VERSION 3.22)

set(src ${WORK_DIR}/src)
set(bin ${WORK_DIR}/build)
set(patches ${src}/cmake/juce-patches)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${patches})
configure_file(${QUILLFEN_SOURCE_DIR}/cmake/PatchedJuce.cmake ${src}/cmake/PatchedJuce.cmake COPYONLY)

# probe_a and probe_b each include one JUCE header, which a.patch and b.patch
# respectively change, and print PROBE_A or PROBE_B, which that patch defines
# (0 without it).
set(header_a juce_core/system/juce_TargetPlatform.h)
set(header_b juce_core/system/juce_CompilerSupport.h)
file(WRITE ${src}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.22)
project(PatchProbe CXX)
set(CMAKE_CXX_STANDARD 17)
include(cmake/PatchedJuce.cmake)
foreach(probe a b)
    add_executable(probe_${probe} probe_${probe}.cpp)
    target_include_directories(probe_${probe} PRIVATE ${JUCE_MODULES_DIR})
    target_compile_definitions(probe_${probe} PRIVATE JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
endforeach()
]=])
foreach(probe a b)
    string(TOUPPER ${probe} macro)
    file(WRITE ${src}/probe_${probe}.cpp
"#include <juce_core/system/juce_TargetPlatform.h> // JUCE's other headers need it first
#include <${header_${probe}}>
#include <cstdio>
#ifndef PROBE_${macro}
 #define PROBE_${macro} 0
#endif
int main() { std::printf (\"%d\\n\", PROBE_${macro}); }
")
endforeach()

# Writes <probe>.patch, defining PROBE_<probe> as <value> above the first line
# of the probe's header, which opens a comment with Windows line ends.
function(write_probe_patch probe value)
    set(header ${header_${probe}})
    string(TOUPPER ${probe} macro)
    file(WRITE ${patches}/${probe}.patch
         "--- a/${header}\n+++ b/${header}\n@@ -1 +1,2 @@\n+#define PROBE_${macro} ${value}\r\n /*\r\n")
endfunction()

function(build out_var)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "build failed:\n${out}")
    endif()
    set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# Builds, then checks what probe_a and probe_b print, as "<a> <b>".
function(expect_probe step expected)
    build(out)
    set(got "")
    foreach(probe a b)
        execute_process(COMMAND ${bin}/probe_${probe} OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(APPEND got " ${value}")
    endforeach()
    string(STRIP "${got}" got)
    if(NOT got STREQUAL expected)
        message(FATAL_ERROR "${step}: probes printed '${got}', expected '${expected}'; build:\n${out}")
    endif()
    message(STATUS "${step}: ${got}")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${src} -B ${bin} -G Ninja
                        -DCMAKE_MAKE_PROGRAM=${NINJA} -DCMAKE_CXX_COMPILER=${CXX}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configure failed:\n${out}")
endif()
expect_probe("no patches" "0 0")

write_probe_patch(a 1)
expect_probe("patch a added" "1 0")

write_probe_patch(b 1)
expect_probe("patch b added" "1 1")

write_probe_patch(a 2)
expect_probe("patch a edited" "2 1")

# Nothing to do when nothing changed, and no new copy when a patch is only
# touched.
build(out)
if(NOT out MATCHES "ninja: no work to do" OR out MATCHES "Re-running CMake")
    message(FATAL_ERROR "build with nothing changed did work:\n${out}")
endif()
file(TOUCH ${patches}/a.patch)
build(out)
if(out MATCHES "Building CXX|Copying JUCE")
    message(FATAL_ERROR "a touched patch made a new copy or a rebuild:\n${out}")
endif()

file(REMOVE ${patches}/a.patch)
expect_probe("patch a removed" "0 1")

file(REMOVE ${patches}/b.patch)
expect_probe("patch b removed" "0 0")

file(REMOVE_RECURSE ${WORK_DIR})
