# JUCE from Debian's package, built from a patched copy of its modules in the
# build tree. Debian's installed JUCE stays untouched: the modules are copied
# to <build>/juce/modules, every patch in cmake/juce-patches is applied there,
# and find_package loads a copy of Debian's JUCE config that points at them.

set(QUILLFEN_SYSTEM_JUCE_CONFIG_DIR "" CACHE PATH "Debian's JUCE CMake config directory (found when empty)")
if(NOT QUILLFEN_SYSTEM_JUCE_CONFIG_DIR)
    file(GLOB quillfen_juce_config_candidates /usr/lib/*/cmake/JUCE-7.0.5/JUCEConfig.cmake /usr/lib/cmake/JUCE-7.0.5/JUCEConfig.cmake)
    list(GET quillfen_juce_config_candidates 0 quillfen_juce_config_file)
    if(NOT quillfen_juce_config_file)
        message(FATAL_ERROR "JUCE 7.0.5 not found: install Debian's juce-modules-source")
    endif()
    get_filename_component(dir "${quillfen_juce_config_file}" DIRECTORY)
    set(QUILLFEN_SYSTEM_JUCE_CONFIG_DIR "${dir}" CACHE PATH "Debian's JUCE CMake config directory (found when empty)" FORCE)
endif()

set(quillfen_system_juce_modules /usr/share/juce/modules)
set(quillfen_juce_root ${CMAKE_BINARY_DIR}/juce)
# CONFIGURE_DEPENDS: a patch added or removed re-runs CMake at build time; the
# patches themselves are configure dependencies too (below), for edits.
file(GLOB quillfen_juce_patches CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch)
list(SORT quillfen_juce_patches)

# Copy and patch again only when the patches change.
set(quillfen_juce_stamp_text "")
foreach(p IN LISTS quillfen_juce_patches)
    file(SHA256 ${p} h)
    string(APPEND quillfen_juce_stamp_text "${p} ${h}\n")
endforeach()
set(quillfen_juce_stamp ${quillfen_juce_root}/patched.stamp)
set(quillfen_juce_old_stamp_text "")
if(EXISTS ${quillfen_juce_stamp})
    file(READ ${quillfen_juce_stamp} quillfen_juce_old_stamp_text)
endif()

if(NOT quillfen_juce_old_stamp_text STREQUAL quillfen_juce_stamp_text OR NOT EXISTS ${quillfen_juce_root}/modules)
    message(STATUS "Copying JUCE's modules into the build tree and patching them")
    file(REMOVE_RECURSE ${quillfen_juce_root})
    file(MAKE_DIRECTORY ${quillfen_juce_root})
    file(COPY ${quillfen_system_juce_modules} DESTINATION ${quillfen_juce_root})
    find_program(QUILLFEN_PATCH patch REQUIRED)
    foreach(p IN LISTS quillfen_juce_patches)
        execute_process(COMMAND ${QUILLFEN_PATCH} -p1 --forward --silent -i ${p}
                        WORKING_DIRECTORY ${quillfen_juce_root}/modules
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "JUCE patch failed: ${p}")
        endif()
    endforeach()

    # file(COPY) keeps the installed files' times, older than any object built
    # from an earlier copy: date the new copy now, or a file a removed patch
    # had changed would come back older than its objects and not be rebuilt.
    # Links are left alone, as touching one would touch the installed file.
    file(GLOB_RECURSE quillfen_juce_files ${quillfen_juce_root}/modules/*)
    set(quillfen_juce_plain_files "")
    foreach(f IN LISTS quillfen_juce_files)
        if(NOT IS_SYMLINK ${f})
            list(APPEND quillfen_juce_plain_files ${f})
        endif()
    endforeach()
    file(TOUCH_NOCREATE ${quillfen_juce_plain_files})

    # Debian's config with the module path pointing at the patched copy.
    file(COPY ${QUILLFEN_SYSTEM_JUCE_CONFIG_DIR}/ DESTINATION ${quillfen_juce_root}/cmake)
    file(READ ${QUILLFEN_SYSTEM_JUCE_CONFIG_DIR}/JUCEConfig.cmake config)
    string(REPLACE "${quillfen_system_juce_modules}" "${quillfen_juce_root}/modules" config "${config}")
    file(WRITE ${quillfen_juce_root}/cmake/JUCEConfig.cmake "${config}")
    file(WRITE ${quillfen_juce_stamp} "${quillfen_juce_stamp_text}")
endif()

set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quillfen_juce_patches})

find_package(JUCE CONFIG REQUIRED PATHS ${quillfen_juce_root}/cmake NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
