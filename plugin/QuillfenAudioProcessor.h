#pragma once

#include <atomic>

#include "dsp/ParameterIDs.h"
#include "dsp/QuillfenDSPChain.h"
#include "plugin/CoreAudioProcessor.h"
#include "plugin/LatestValueHandOver.h"

// The effect: a vowel filter whose position an LFO and an envelope follower
// move, with air band, mix, output gain and a limiter per output channel.
//
// Threads: the parameter refresh runs on the message thread and only builds a
// QuillfenSettings record, which it publishes through a lock-free hand-over.
// The audio thread picks up the newest record at the start of each block and
// applies it to dspChain, so nothing but the audio thread (and prepareToPlay,
// which never overlaps processBlock) touches the signal chain after
// construction. The modulator's last output travels back as an atomic.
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

    // Message thread: reads every parameter and hands the result to the audio thread.
    void onParameterUpdate() override;

    // The modulator's output at the end of the last processed block; any thread.
    double getModulationOutput() const noexcept { return modulationOutput.load (std::memory_order_relaxed); }

    // The settings the refresh would build from the parameters right now.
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
    CLCore::JUCEPlugin::LatestValueHandOver<QuillfenSettings> pendingSettings;
    std::atomic<double> modulationOutput { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfenAudioProcessor)
};
