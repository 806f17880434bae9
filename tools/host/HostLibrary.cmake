# The test host library: JUCE's own VST 3 hosting compiled once into a static
# library shared by the command line tool, the host tests and the benchmark.
# Included from tools/host and tests/host (whichever comes first defines it).
include_guard(GLOBAL)

add_library(quillfen_host STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FactoryInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Demo.cpp)

target_compile_definitions(quillfen_host PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# On Windows the host delivers the plug-in's messages while it waits (PluginHost::settle).
if(WIN32)
    target_compile_definitions(quillfen_host PUBLIC JUCE_MODAL_LOOPS_PERMITTED=1)
endif()

target_include_directories(quillfen_host PUBLIC
    ${CMAKE_CURRENT_LIST_DIR}
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

target_link_libraries(quillfen_host
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_recommended_config_flags)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(quillfen_host PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Consumers see JUCE's headers and module settings without compiling the modules again.
target_include_directories(quillfen_host INTERFACE $<TARGET_PROPERTY:quillfen_host,INCLUDE_DIRECTORIES>)
target_compile_definitions(quillfen_host INTERFACE $<TARGET_PROPERTY:quillfen_host,COMPILE_DEFINITIONS>)
set_target_properties(quillfen_host PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
