/*
 * Declares the plug-in's editor, which derives from CoreProcessorEditor, a timer and the combo
 * box, slider and button listener interfaces, so one object receives every control callback
 * alongside the parameter-update hook. MidAnchoredLookAndFeel stacks the mixin templates on
 * CoreLookAndFeel; each layer derives from the one inside it, so an outer layer's drawing
 * overrides win. For example, ButtonV2's button drawing replaces CoreLookAndFeel's, and
 * ComboBoxV2's chevron replaces its arrows. The look-and-feel objects and tooltipLabelUpdater are
 * plain members, while every control is heap-held through a unique_ptr.
 */
#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/CoreProcessorEditor.h"
#include "editor/LabelReadoutSlider.h"
#include "editor/TooltipLabelUpdater.h"
#include "editor/WaveViewer.h"
#include "editor/lookandfeel/ButtonV2.h"
#include "editor/lookandfeel/ComboBoxV2.h"
#include "editor/lookandfeel/CoreLookAndFeel.h"
#include "editor/lookandfeel/MidAnchoredRotarySlider.h"
#include "editor/lookandfeel/PopupMenuV2.h"
#include "editor/lookandfeel/QuillfenLookAndFeel.h"
#include "editor/lookandfeel/QuillfenTempoButtonLookAndFeel.h"
#include "editor/lookandfeel/RotarySliderV2.h"

// A forward declaration is enough here because the header only names the processor by reference.
class QuillfenAudioProcessor;

// The effect's fixed-size window: vowel menus and position slider on top,
// mix, air and output gain below them, the LFO and envelope groups, and a
// tooltip line at the bottom. Controls write their parameters; every
// coalesced parameter change brings all controls back in step; a 40 ms timer
// draws the live modulation under the position slider.
class QuillfenAudioProcessorEditor : public CLCore::JUCEPlugin::CoreProcessorEditor,
                                     public juce::Timer,
                                     public juce::ComboBox::Listener,
                                     public juce::Slider::Listener,
                                     public juce::Button::Listener
{
public:
    using ReadoutSlider = CLCore::JUCEPlugin::LabelReadoutSlider<double>;
    using MidAnchoredLookAndFeel = CLCore::LookAndFeelMixins::MidAnchoredRotarySlider<
        CLCore::LookAndFeelMixins::ButtonV2<
            CLCore::LookAndFeelMixins::ComboBoxV2<
                CLCore::LookAndFeelMixins::PopupMenuV2<
                    CLCore::LookAndFeelMixins::RotarySliderV2<CLCore::JUCEPlugin::CoreLookAndFeel>>>>>;

    static constexpr int editorWidth = 425;
    static constexpr int editorHeight = 475;

    explicit QuillfenAudioProcessorEditor (QuillfenAudioProcessor& processorToEdit);
    ~QuillfenAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Message thread: brings every control in step with its parameter.
    void onParameterUpdate() override;

    void timerCallback() override;

    // These callbacks are shared by every control of their kind, so each one has to tell its
    // sender apart by comparing the pointer it is given.
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

private:
    void setSliderDoubleClickDefaults();
    void startSliderReadouts();
    void setSliderRanges();
    void stopSliderReadouts();

    QuillfenAudioProcessor& getQuillfenProcessor() const noexcept;
    juce::RangedAudioParameter* parameterForSlider (const juce::Slider* slider) const noexcept;

    // These are declared ahead of every component pointer, so the language destroys them after the
    // components that may still draw with them.
    QuillfenLookAndFeel mainLookAndFeel;
    QuillfenLookAndFeel secondLookAndFeel;
    MidAnchoredLookAndFeel midAnchoredLookAndFeel;
    QuillfenTempoButtonLookAndFeel tempoButtonLookAndFeel;
    // This holds a raw pointer to a label. tooltipLabel is declared later and so is destroyed
    // earlier, so the updater must be stopped before that happens.
    CLCore::JUCEPlugin::TooltipLabelUpdater tooltipLabelUpdater;

    // Declaration order is creation order and z order.
    std::unique_ptr<juce::GroupComponent> mod1Group;
    std::unique_ptr<juce::ComboBox> vowel1ComboBox;
    std::unique_ptr<ReadoutSlider> filterPositionSlider;
    std::unique_ptr<juce::ComboBox> vowel2ComboBox;
    std::unique_ptr<ReadoutSlider> mixSlider;
    std::unique_ptr<ReadoutSlider> mod1DepthSlider;
    std::unique_ptr<ReadoutSlider> mod1FreqSlider;
    std::unique_ptr<juce::ComboBox> mod1WaveComboBox;
    std::unique_ptr<juce::Label> mod1FreqLabel;
    std::unique_ptr<juce::Label> mod1DepthLabel;
    std::unique_ptr<juce::TextButton> mod1TempoSyncButton;
    std::unique_ptr<juce::Slider> mod1TempoNumerSlider;
    std::unique_ptr<juce::Slider> mod1TempoDenomSlider;
    std::unique_ptr<ReadoutSlider> mod1PhaseSlider;
    std::unique_ptr<juce::Label> mod1PhaseLabel;
    std::unique_ptr<juce::TextButton> modModeButton;
    std::unique_ptr<juce::Label> mixLabel;
    std::unique_ptr<ReadoutSlider> outputGainSlider;
    std::unique_ptr<juce::Label> outputGainLabel;
    std::unique_ptr<juce::Label> filterPositionLabel;
    // The WaveViewer is a tooltip client, so hovering it puts its tooltip text on the tooltip
    // line.
    std::unique_ptr<CLCore::Ondular::WaveViewer> mod1WaveView;
    std::unique_ptr<juce::TextButton> mod1InvertButton;
    std::unique_ptr<juce::GroupComponent> env1Group;
    std::unique_ptr<ReadoutSlider> env1AttackSlider;
    std::unique_ptr<ReadoutSlider> env1ReleaseSlider;
    std::unique_ptr<ReadoutSlider> env1AmountSlider;
    std::unique_ptr<juce::Label> env1AttackLabel;
    std::unique_ptr<juce::Label> env1ReleaseLabel;
    std::unique_ptr<juce::Label> env1AmountLabel;
    std::unique_ptr<ReadoutSlider> airSlider;
    std::unique_ptr<juce::Label> airLabel;
    // This is the last member, so it is the first component destroyed and is drawn above the
    // others.
    std::unique_ptr<juce::Label> tooltipLabel;

    // The macro deletes copying and adds JUCE's leak check in debug builds.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfenAudioProcessorEditor)
};
