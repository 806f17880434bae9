#pragma once

#include "PluginHost.h"

namespace QuillfenHost
{
struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = 6.0;
    double bpm = 120.0;
    // Parameter settings as (name, text) in the plug-in's own units, applied after the demo's.
    juce::StringPairArray settings;
    bool demoSettings = true;
};

// The demo: a saw chord through a tempo-synced LFO sweep between two vowels,
// stereo. Returns the rendered audio, or an empty buffer and an error.
juce::AudioBuffer<float> renderDemo (PluginHost& host, const RenderOptions& options, juce::String& error);
} // namespace QuillfenHost
