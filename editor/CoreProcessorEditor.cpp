/*
 * Attaches the editor's parameter listener to the processor's broadcaster on construction and
 * detaches it on destruction, so broadcasts reach the editor only while it exists; it also hands
 * one look-and-feel to every direct child.
 */
#include "editor/CoreProcessorEditor.h"

namespace CLCore::JUCEPlugin
{
CoreProcessorEditor::CoreProcessorEditor (juce::AudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
{
    auto& coreProcessor = dynamic_cast<CoreAudioProcessor&> (processor);
    coreProcessor.parameterBroadcaster.addChangeListener (&parameterListener);
}

CoreProcessorEditor::~CoreProcessorEditor()
{
    auto& coreProcessor = dynamic_cast<CoreAudioProcessor&> (processor);
    coreProcessor.parameterBroadcaster.removeChangeListener (&parameterListener);
}

void CoreProcessorEditor::applyLookAndFeelToChildren (juce::LookAndFeel* lookAndFeel)
{
    for (int i = 0; i < getNumChildComponents(); ++i)
        getChildComponent (i)->setLookAndFeel (lookAndFeel);
}
} // namespace CLCore::JUCEPlugin
