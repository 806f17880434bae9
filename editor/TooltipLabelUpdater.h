#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::JUCEPlugin
{
// Turns a label into a tooltip line: entering a component that has a tooltip
// shows it, leaving any component shows the product's default text.
// Registered on the editor with wantsEventsForAllNestedChildComponents so it
// hears every child. The label is not owned; stop() before it goes.
class TooltipLabelUpdater : public juce::MouseListener
{
public:
    TooltipLabelUpdater() = default;
    ~TooltipLabelUpdater() override = default;

    // Targets the label and shows the default text in it at once.
    void start (juce::Label* label, juce::AudioProcessor::WrapperType wrapperType);
    void stop();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    juce::Label* targetLabel = nullptr;
    juce::String defaultText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipLabelUpdater)
};
} // namespace CLCore::JUCEPlugin
