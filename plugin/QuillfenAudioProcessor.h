#pragma once

#include <atomic>

#include "dsp/ParameterIDs.h"
#include "dsp/QuillfenDSPChain.h"
#include "plugin/CoreAudioProcessor.h"

// The effect: a vowel filter whose position an LFO and an envelope follower
// move, with air band, mix, output gain and a limiter per output channel.
//
// Threads: any parameter change, on any thread, only marks the parameters as
// changed (parameterBroadcaster, atomics alone). The audio thread then reads
// all of them from their atomics at the start of its next block and applies
// them to dspChain, so automation that arrives with a block is heard in that
// block, and nothing but the audio thread (and prepareToPlay, which never
// overlaps processBlock) touches the signal chain after construction. The
// broadcaster's timer calls the refresh on the message thread a few
// milliseconds later; it applies nothing. The modulator's last output travels
// back as an atomic.
class QuillfenAudioProcessor : public CLCore::JUCEPlugin::CoreAudioProcessor
{
public:
    // Every parameter value as the refresh read it, clamped to its definition.
    struct QuillfenSettings
    {
        int vowel1;
        int vowel2;
        double position;
        double mix;
        bool modMode;
        double air;
        double outputGain;
        bool tempoSync;
        bool invert;
        int wave;
        double depth;
        double frequency;
        double phase;
        int tempoNumerator;
        int tempoDenominator;
        double attackMs;
        double releaseMs;
        double envAmount;
    };

    QuillfenAudioProcessor();
    ~QuillfenAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using CLCore::JUCEPlugin::CoreAudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    std::vector<juce::String> getLegacyParameterNames() override;
    void convertLegacyParameterValues (std::vector<float>& values) override;

    // Message thread, after changes: nothing left to do, the audio thread has
    // applied them (or will at its next block).
    void onParameterUpdate() override;

    // The modulator's output at the end of the last processed block; any thread.
    double getModulationOutput() const noexcept { return modulationOutput.load (std::memory_order_relaxed); }

    // The settings a block applies, read from the parameters right now.
    QuillfenSettings readSettingsFromParameters() const noexcept;

    // The LFO seek offset in table points, as last computed from host time.
    int getLfoSeekOffset() const noexcept { return lfoSeekOffset; }

    juce::AudioParameterInt* vowel1Param = nullptr;
    juce::AudioParameterInt* vowel2Param = nullptr;
    juce::AudioParameterFloat* positionParam = nullptr;
    juce::AudioParameterFloat* mixParam = nullptr;
    juce::AudioParameterBool* modModeParam = nullptr;
    juce::AudioParameterFloat* airParam = nullptr;
    juce::AudioParameterFloat* outputGainParam = nullptr;
    juce::AudioParameterBool* mod1TempoSyncParam = nullptr;
    juce::AudioParameterBool* mod1InvertParam = nullptr;
    juce::AudioParameterInt* mod1WaveParam = nullptr;
    juce::AudioParameterFloat* mod1DepthParam = nullptr;
    juce::AudioParameterFloat* mod1FrequencyParam = nullptr;
    juce::AudioParameterFloat* mod1PhaseParam = nullptr;
    juce::AudioParameterInt* mod1TempoNumeratorParam = nullptr;
    juce::AudioParameterInt* mod1TempoDenominatorParam = nullptr;
    juce::AudioParameterFloat* env1AttackParam = nullptr;
    juce::AudioParameterFloat* env1ReleaseParam = nullptr;
    juce::AudioParameterFloat* env1AmountParam = nullptr;

    // Audio thread only once playback runs (read it elsewhere only while no
    // block is being processed, as tests do). The editor uses getModulationOutput().
    QuillfenDSPChain dspChain;

private:
    void applySettings (const QuillfenSettings& settings) noexcept;
    void alignLfoWithHost() noexcept;

    int lfoSeekOffset = 0;
    std::atomic<double> modulationOutput { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfenAudioProcessor)
};
