#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace QuillfenTest
{
// Delivers the messages posted so far (parameter broadcasts among them).
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A play head that reports what the test sets; an empty optional means the
// host gives no position at all.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! available)
            return {};

        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        if (timeInSeconds)
            info.setTimeInSeconds (*timeInSeconds);
        return info;
    }

    bool available = true;
    std::optional<double> bpm = 120.0;
    std::optional<double> timeInSeconds = 0.0;
};
} // namespace QuillfenTest

#include "plugin/QuillfenAudioProcessor.h"

#include <cmath>
#include <random>

namespace QuillfenTest
{
// Sets the channel counts and rate as a host does, then prepares.
inline void prepare (QuillfenAudioProcessor& p, int numIns, int numOuts, double sampleRate = 48000.0,
                     int blockSize = 512)
{
    p.setPlayConfigDetails (numIns, numOuts, sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

inline void fillWithNoise (juce::AudioBuffer<float>& buffer, std::mt19937& rng, float level = 0.5f)
{
    std::uniform_real_distribution<float> dist (-level, level);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, dist (rng));
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

// Runs one block of the given size with no channels changed (0 samples):
// enough for the processor to take over the newest settings.
inline void applyPendingSettings (QuillfenAudioProcessor& p)
{
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);
}
} // namespace QuillfenTest
