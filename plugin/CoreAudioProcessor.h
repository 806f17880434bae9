#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/ParameterDefinition.h"
#include "plugin/ParameterUpdateHandler.h"

namespace CLCore::JUCEPlugin
{
// Base of the effect's processor: owns the parameter registry, turns parameter
// changes on any thread into one callback per handler on the message thread,
// and saves and restores the parameter values as XML.
class CoreAudioProcessor : public juce::AudioProcessor, public ParameterUpdateHandler
{
public:
    class ParameterBroadcaster : public juce::AudioProcessorParameter::Listener,
                                 public juce::ChangeBroadcaster,
                                 private juce::Timer
    {
    public:
        ParameterBroadcaster() { startTimer (forwardIntervalMs); }
        ~ParameterBroadcaster() override = default;

        // Any thread: marks the values as changed for the audio thread. On the
        // message thread the change message goes out at once (one atomic
        // test-and-set, one posted message per batch). Posting a message takes
        // a lock and may allocate, so other threads, the audio thread among
        // them, only raise a flag that the message thread forwards.
        void parameterValueChanged (int, float) override
        {
            changedSinceTaken.store (true, std::memory_order_release);

            if (juce::MessageManager::existsAndIsCurrentThread())
                sendChangeMessage();
            else
                changedOffMessageThread.store (true, std::memory_order_release);
        }

        void parameterGestureChanged (int, bool) override {}

        // True once for any number of changes since the last call. Call it
        // before reading the values: a change racing with the read marks
        // them again, so the next call sees it. Lock- and allocation-free.
        bool takeChange() noexcept { return changedSinceTaken.exchange (false, std::memory_order_acq_rel); }

        // Message thread: sends the change message for changes made on other
        // threads (the timer does this every few milliseconds).
        void forwardChangesFromOtherThreads()
        {
            if (changedOffMessageThread.exchange (false, std::memory_order_acq_rel))
                sendChangeMessage();
        }

        static constexpr int forwardIntervalMs = 10;

    private:
        void timerCallback() override { forwardChangesFromOtherThreads(); }

        std::atomic<bool> changedSinceTaken { false };
        std::atomic<bool> changedOffMessageThread { false };
    };

    struct ParameterEntry
    {
        juce::String name;
        std::function<float()> getter;
        std::function<void (float)> setter;
    };

    CoreAudioProcessor();
    explicit CoreAudioProcessor (const BusesProperties& buses);
    ~CoreAudioProcessor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Sets a parameter from a plain value: clamped into its range, stored
    // snapped to its steps, and reported (unsnapped) to listeners and host.
    // A float that is not finite leaves the parameter as it is.
    void setParameterValue (juce::AudioParameterFloat* parameter, float value);
    void setParameterValue (juce::AudioParameterInt* parameter, int value);

    // Builds a current document from one written by the earlier generation
    // (a comma-separated "AllUserParam" list).
    std::unique_ptr<juce::XmlElement> convertLegacyState (std::unique_ptr<juce::XmlElement> oldState);
    static std::vector<float> parseCommaSeparatedFloats (const juce::String& text);

    // Names of the positions of the legacy value list, and their conversion
    // to plain values (in place).
    virtual std::vector<juce::String> getLegacyParameterNames() = 0;
    virtual void convertLegacyParameterValues (std::vector<float>& values) = 0;

    const std::vector<ParameterEntry>& getParameterEntries() const noexcept { return parameterEntries; }

    // Update handlers add their parameterListener here (message thread).
    ParameterBroadcaster parameterBroadcaster;

protected:
    void registerFloatParameter (juce::AudioParameterFloat*& member, const juce::String& id,
                                 const ParameterDefinition::RangedParameter<double>* definition,
                                 float defaultValue, float interval);
    void registerIntParameter (juce::AudioParameterInt*& member, const juce::String& id,
                               const ParameterDefinition::BaseParameter<int>* definition, int defaultValue);
    void registerBoolParameter (juce::AudioParameterBool*& member, const juce::String& id, bool defaultValue);

    std::vector<ParameterEntry> parameterEntries;

private:
    void addEntry (juce::AudioProcessorParameter* parameter, ParameterEntry entry);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoreAudioProcessor)
};
} // namespace CLCore::JUCEPlugin
