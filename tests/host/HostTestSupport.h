#pragma once

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace HostTests
{
using namespace QuillfenHost;

inline juce::File bundle() { return juce::File (QUILLFEN_VST3_BUNDLE); }

inline std::unique_ptr<PluginHost> loadPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto host = PluginHost::load (bundle(), error, sampleRate, blockSize);
    EXPECT_NE (host, nullptr) << error;
    return host;
}

// Waits for a condition that the plug-in's own message thread brings about.
template <typename Condition>
bool eventually (Condition&& condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        PluginHost::settle (10);
    }
}

inline int channelsFor (Layout layout)
{
    return layout == Layout::mono ? 1 : 2;
}

// Starts the plug-in afresh and runs input through it, in blocks of the given sizes.
inline juce::AudioBuffer<float> renderFresh (PluginHost& host, const juce::AudioBuffer<float>& input, double sampleRate,
                                             Layout layout = Layout::stereo, std::vector<int> blocks = { 512 },
                                             juce::int64 startSample = 0)
{
    const auto maxBlock = *std::max_element (blocks.begin(), blocks.end());
    host.playHead().setTimeInSamples (startSample);
    EXPECT_TRUE (host.prepare (sampleRate, maxBlock, layout)) << layoutName (layout);
    juce::AudioBuffer<float> buffer (input);
    host.processInBlocks (buffer, blocks);
    return buffer;
}

// The plug-in's own state block (without what JUCE's wrapper appends), parsed.
inline std::unique_ptr<juce::XmlElement> pluginStateXml (PluginHost& host)
{
    const auto block = host.getComponentState();
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline std::map<juce::String, juce::String> savedParams (PluginHost& host)
{
    std::map<juce::String, juce::String> values;
    if (auto xml = pluginStateXml (host))
        if (auto* params = xml->getChildByName ("Params"))
            for (int i = 0; i < params->getNumAttributes(); ++i)
                values[params->getAttributeName (i)] = params->getAttributeValue (i);
    return values;
}

// The plug-in's own block out of a component state: it ends after the text's
// terminating zero; JUCE's private data follows.
inline juce::MemoryBlock pluginBlock (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 8)
        return {};
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4);
    return { componentState.getData(), juce::jmin (componentState.getSize(), 8 + length + 1) };
}

// Wraps a plug-in state block the way JUCE's host stores a VST 3 plug-in's state.
inline juce::MemoryBlock hostStateFor (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (state, result);
    return result;
}

inline void resetToDefaults (PluginHost& host)
{
    for (const auto& p : host.parameters())
        host.setNormalised (p.name, p.defaultValue);
}

// Settings that keep the LFO and the envelope busy, so that every parameter is audible.
inline void setBusySettings (PluginHost& host)
{
    host.setFromText ("MOD1Depth", "0.7");
    host.setFromText ("MOD1Frequency", "5");
    host.setFromText ("ENV1Amount", "1");
}
} // namespace HostTests
