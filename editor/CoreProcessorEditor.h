#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/CoreAudioProcessor.h"
#include "plugin/ParameterUpdateHandler.h"

namespace CLCore::JUCEPlugin
{
// Editor base: receives its processor's parameter updates on the message
// thread for exactly its own lifetime. The processor must derive from
// CoreAudioProcessor (std::bad_cast otherwise). The derived editor brings its
// controls up to date itself; the base never calls onParameterUpdate.
class CoreProcessorEditor : public juce::AudioProcessorEditor, public ParameterUpdateHandler
{
public:
    explicit CoreProcessorEditor (juce::AudioProcessor& processorToEdit);
    ~CoreProcessorEditor() override;

    // Gives every direct child this look-and-feel; their own children follow
    // them through the parent chain.
    void applyLookAndFeelToChildren (juce::LookAndFeel* lookAndFeel);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoreProcessorEditor)
};
} // namespace CLCore::JUCEPlugin
