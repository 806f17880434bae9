/*
 * Renders the demo by pushing parameter text through the host, then streaming a generated saw
 * chord through it in fixed blocks. The demo settings are set first and the caller's are added on
 * top, so a caller key replaces a demo key of the same name.
 */
#include "Demo.h"

namespace QuillfenHost
{
juce::AudioBuffer<float> renderDemo (PluginHost& host, const RenderOptions& options, juce::String& error)
{
    juce::StringPairArray settings;

    if (options.demoSettings)
    {
        // "A" to "O", one sine sweep every two beats, a touch of envelope on top.
        settings.set ("Vowel1", "1");
        settings.set ("Vowel2", "4");
        settings.set ("Position", "0.5");
        settings.set ("MOD1TempoSync", "1");
        settings.set ("MOD1TempoNumerator", "2");
        settings.set ("MOD1TempoDenominator", "1");
        settings.set ("MOD1Depth", "1");
        settings.set ("ENV1Amount", "0.5");
        settings.set ("Mix", "1");
    }

    settings.addArray (options.settings);

    for (const auto& name : settings.getAllKeys())
    {
        // The first name the host rejects ends the render with an empty buffer.
        if (! host.setFromText (name, settings[name]))
        {
            error = "unknown parameter " + name;
            return {};
        }
    }

    host.playHead().setBpm (options.bpm);
    host.playHead().setTimeInSamples (0);
    host.applyParameterChanges (100);

    if (! host.prepare (options.sampleRate, options.blockSize, Layout::stereo))
    {
        error = "the plug-in refused the stereo layout";
        return {};
    }

    // The length rounds to whole samples: 6 s at 48000 Hz gives 288000.
    const auto numSamples = (int) std::lround (options.seconds * options.sampleRate);
    auto buffer = makeSawChord (options.sampleRate, 2, numSamples);
    host.processInBlocks (buffer, { options.blockSize });
    host.release();
    return buffer;
}
} // namespace QuillfenHost
