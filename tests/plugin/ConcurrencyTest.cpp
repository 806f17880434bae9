#include <gtest/gtest.h>

#include "ParameterBroadcasts.h"
#include "PluginTestHelpers.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace QuillfenTest;

namespace
{
// A handler that reads every parameter at each pass, as an editor does.
struct StateRecorder : CLCore::JUCEPlugin::ParameterUpdateHandler
{
    explicit StateRecorder (QuillfenAudioProcessor& p) : processor (p) {}

    void onParameterUpdate() override
    {
        ++passes;
        lastSeen.reset();
        processor.getStateInformation (lastSeen);
    }

    QuillfenAudioProcessor& processor;
    int passes = 0;
    juce::MemoryBlock lastSeen;
};
} // namespace

// Audio on one thread, host automation on another, the message thread setting
// parameters, refreshing, saving and restoring state and reading the
// modulation output, all at once. Run under ThreadSanitizer in CI.
TEST (ProcessorConcurrency, ParametersChangeFromTwoThreadsWhileAudioRuns)
{
    QuillfenAudioProcessor p;
    StateRecorder editor (p);
    p.parameterBroadcaster.addChangeListener (&editor.parameterListener);
    FakePlayHead head;
    head.bpm = 133.0;
    head.timeInSeconds = 2.0;
    p.setPlayHead (&head);
    prepare (p, 2, 2, 48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<bool> outputFinite { true };
    std::atomic<int> blocks { 0 };
    auto& params = p.getParameters();

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        std::mt19937 rng (1);
        while (! stop.load())
        {
            fillWithNoise (buffer, rng, 0.9f);
            p.processBlock (buffer, midi);
            if (! allFinite (buffer))
                outputFinite = false;
            ++blocks;
        }
    });

    std::thread automation ([&]
    {
        std::mt19937 rng (2);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        while (! stop.load())
        {
            params[(int) (rng() % 18)]->setValueNotifyingHost (unit (rng));
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto& entries = p.getParameterEntries();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    double modulationSum = 0.0;

    while (std::chrono::steady_clock::now() < end)
    {
        const auto& entry = entries[rng() % entries.size()];
        entry.setter (unit (rng) * 20.0f - 5.0f);
        p.setParameterValue (p.mixParam, unit (rng));
        pumpMessages (1);
        modulationSum += p.getModulationOutput();

        juce::MemoryBlock state;
        p.getStateInformation (state);
        if (rng() % 8 == 0)
            p.setStateInformation (state.getData(), (int) state.getSize());
    }

    stop = true;
    audio.join();
    automation.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_GT (blocks.load(), 100);
    EXPECT_TRUE (std::isfinite (modulationSum));

    // No change is lost: the block after the last one leaves the chain holding
    // exactly what the parameters say, without the message thread's help.
    applyPendingSettings (p);
    const auto expected = p.readSettingsFromParameters();
    const auto& fm = p.dspChain.filterModule;
    const auto& lfo = p.dspChain.modulator->lfo;
    const auto& env = p.dspChain.modulator->envelope;
    EXPECT_EQ (fm.getVowel1(), expected.vowel1);
    EXPECT_EQ (fm.getVowel2(), expected.vowel2);
    EXPECT_EQ (fm.getPosition(), expected.position);
    EXPECT_EQ (fm.getMix(), expected.mix);
    EXPECT_EQ (fm.getModMode(), expected.modMode);
    EXPECT_EQ (fm.getAir(), expected.air);
    EXPECT_EQ (fm.getOutputGain(), expected.outputGain);
    EXPECT_EQ (lfo.isTempoSync(), expected.tempoSync);
    EXPECT_EQ (lfo.isInverted(), expected.invert);
    EXPECT_EQ (lfo.getWave(), expected.wave);
    EXPECT_EQ (lfo.getDepth(), expected.depth);
    EXPECT_EQ (lfo.getFrequency(), expected.frequency);
    EXPECT_EQ (lfo.getPhaseShift(), expected.phase);
    EXPECT_EQ (lfo.getTempoNumerator(), (double) expected.tempoNumerator);
    EXPECT_EQ (lfo.getTempoDenominator(), (double) expected.tempoDenominator);
    EXPECT_EQ (env.getAttackTimeMs(), expected.attackMs);
    EXPECT_EQ (env.getReleaseTimeMs(), expected.releaseMs);
    EXPECT_EQ (p.dspChain.modulator->getEnvAmount(), expected.envAmount);

    // Nor for the message thread: its handlers have a pass after the last
    // change, which reads the final values.
    ASSERT_TRUE (deliverParameterChanges (p));
    EXPECT_GT (editor.passes, 10);
    juce::MemoryBlock finalState;
    p.getStateInformation (finalState);
    EXPECT_EQ (editor.lastSeen, finalState);

    p.parameterBroadcaster.removeChangeListener (&editor.parameterListener);
    p.setPlayHead (nullptr);
}
