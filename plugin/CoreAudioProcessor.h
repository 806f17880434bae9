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
    // Listens to every parameter. A change, on whatever thread, only raises
    // two atomic flags: one the audio thread takes at its next block, one that
    // a timer on the message thread turns into one pass of change callbacks
    // for any number of changes. The changing thread never asks which thread
    // it is on, posts nothing, locks nothing and allocates nothing.
    class ParameterBroadcaster : public juce::AudioProcessorParameter::Listener,
                                 public juce::ChangeBroadcaster,
                                 private juce::Timer
    {
    public:
        ParameterBroadcaster() { startTimer (forwardIntervalMs); }
        ~ParameterBroadcaster() override = default;

        // Any thread, the audio thread among them.
        void parameterValueChanged (int, float) override
        {
            changedSinceTaken.store (true, std::memory_order_release);
            changedSinceForwarded.store (true, std::memory_order_release);
        }

        void parameterGestureChanged (int, bool) override {}

        // True once for any number of changes since the last call. Call it
        // before reading the values: a change racing with the read marks
        // them again, so the next call sees it. Lock- and allocation-free.
        bool takeChange() noexcept { return changedSinceTaken.exchange (false, std::memory_order_acq_rel); }

        // True while changes wait for the message thread's next pass. Any thread.
        bool hasChangesToForward() const noexcept { return changedSinceForwarded.load (std::memory_order_acquire); }

        static constexpr int forwardIntervalMs = 10;

    private:
        // Message thread. The flag is lowered before the callbacks run, so a
        // change made during them gets a pass of its own at a later tick.
        void timerCallback() override
        {
            if (changedSinceForwarded.exchange (false, std::memory_order_acq_rel))
                sendSynchronousChangeMessage();
        }

        std::atomic<bool> changedSinceTaken { false };
        std::atomic<bool> changedSinceForwarded { false };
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
