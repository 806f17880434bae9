/*
 * Builds and runs the editor for the Quillfen processor: it creates every control at fixed bounds,
 * styles them with four look-and-feels and keeps the controls and the processor's parameters in
 * step. Control changes go out through the listener callbacks, which map each control to its
 * parameter and write it on the processor. Parameter changes come back through onParameterUpdate,
 * which rewrites the controls without notifications, so nothing is echoed back. A 40 ms timer
 * passes the processor's modulation value to the main look-and-feel. The anonymous-namespace
 * helpers share the create, add, style and place steps.
 */
#include "editor/QuillfenAudioProcessorEditor.h"

#include <BinaryData.h>

#include "dsp/EnvelopeFollower.h"
#include "dsp/FilterModule.h"
#include "dsp/Modulator.h"
#include "dsp/OndularLFO.h"
#include "dsp/WaveTables.h"
#include "plugin/QuillfenAudioProcessor.h"

namespace
{
// Groups and inner captions share one yellow; outer captions and the tooltip line each have their
// own colour.
const juce::Colour groupColour { 0xffffdf5e };
const juce::Colour captionColour { 0xffffdf5e };
const juce::Colour outerCaptionColour { 0xffff8773 };
const juce::Colour tooltipColour { 0xff9a9f50 };

// Creates the component in the editor-owned member, adds it as a visible child of parent and
// returns it. A juce::Component does not own its children, so the member is what keeps the object
// alive.
template <typename ComponentType, typename... Args>
ComponentType& addChild (juce::Component& parent, std::unique_ptr<ComponentType>& member, Args&&... args)
{
    member = std::make_unique<ComponentType> (std::forward<Args> (args)...);
    parent.addAndMakeVisible (member.get());
    return *member;
}

void addGroup (juce::Component& parent, std::unique_ptr<juce::GroupComponent>& member,
               const juce::String& name, const juce::String& caption, juce::Rectangle<int> bounds)
{
    // Only the caption is translated; the component name stays as given.
    auto& group = addChild (parent, member, name, TRANS (caption));
    group.setTextLabelPosition (juce::Justification::centred);
    group.setColour (juce::GroupComponent::outlineColourId, groupColour);
    group.setColour (juce::GroupComponent::textColourId, groupColour);
    group.setBounds (bounds);
}

void addMenu (QuillfenAudioProcessorEditor& editor, std::unique_ptr<juce::ComboBox>& member,
              const juce::String& name, const juce::String& tooltip,
              std::initializer_list<const char*> items, juce::Rectangle<int> bounds)
{
    auto& menu = addChild (editor, member, name);
    menu.setTooltip (TRANS (tooltip));
    menu.setEditableText (false);
    menu.setJustificationType (juce::Justification::centredLeft);
    menu.setTextWhenNothingSelected (juce::String());
    menu.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));

    // Item ids run from 1 in list order, so for the vowels A is 1 and U is 5; these are the values
    // comboBoxChanged writes and onParameterUpdate selects.
    int id = 1;
    for (auto* item : items)
        menu.addItem (TRANS (item), id++);

    // The editor hears selection changes through comboBoxChanged.
    menu.addListener (&editor);
    menu.setBounds (bounds);
}

void addReadoutSlider (QuillfenAudioProcessorEditor& editor,
                       std::unique_ptr<QuillfenAudioProcessorEditor::ReadoutSlider>& member,
                       const juce::String& name, const juce::String& tooltip, juce::Slider::SliderStyle style,
                       juce::Rectangle<int> bounds, bool isEnvelopeTime = false)
{
    auto& slider = addChild (editor, member, name);
    slider.setTooltip (TRANS (tooltip));
    // Provisional; setSliderRanges sets the real range before any value is shown.
    slider.setRange (0.0, 1.0, isEnvelopeTime ? 0.001 : 0.01);
    slider.setSliderStyle (style);
    // Readout sliders have no text box; their value appears in the paired label instead.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    slider.addListener (&editor);

    // A skew below 1 gives more of the slider's travel to the low end of the time range.
    if (isEnvelopeTime)
        slider.setSkewFactor (0.6, false);

    slider.setBounds (bounds);
}

void addTempoSlider (QuillfenAudioProcessorEditor& editor, std::unique_ptr<juce::Slider>& member,
                     const juce::String& name, const juce::String& tooltip, double maximum,
                     juce::Rectangle<int> bounds)
{
    auto& slider = addChild (editor, member, name);
    slider.setTooltip (TRANS (tooltip));
    // Whole steps from 1; the constructor passes 4 as the numerator's maximum and 32 as the
    // denominator's.
    slider.setRange (1.0, maximum, 1.0);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffdf5e));
    // Alpha 0 hides the text box background and outline, leaving only the yellow digits.
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00c8c8c8));
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080));
    slider.addListener (&editor);
    slider.setBounds (bounds);
}

// Returns the button so the caller can set its bounds or colours, which this helper leaves alone.
juce::TextButton& addTextButton (QuillfenAudioProcessorEditor& editor, std::unique_ptr<juce::TextButton>& member,
                                 const juce::String& name, const juce::String& text, const juce::String& tooltip)
{
    auto& button = addChild (editor, member, name);
    button.setTooltip (TRANS (tooltip));
    button.setButtonText (TRANS (text));
    button.addListener (&editor);
    return button;
}

void addLabel (juce::Component& parent, std::unique_ptr<juce::Label>& member, const juce::String& name,
               const juce::String& text, juce::Colour colour, juce::Rectangle<int> bounds)
{
    // text is used as given, so callers translate it themselves.
    auto& label = addChild (parent, member, name, text);
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, colour);
    label.setBounds (bounds);
}

// Wave ids 1 to 3 map to sine, square and saw; any other id, including out-of-range ones, maps to
// the side-chain table.
const double* tableForWave (int wave) noexcept
{
    const auto& tables = CLCore::Ondular::WaveTables::getInstance();

    switch (wave)
    {
        case 1: return tables.sineTable;
        case 2: return tables.squareTable;
        case 3: return tables.sawTable;
        default: return tables.sidechainTable;
    }
}
} // namespace

QuillfenAudioProcessorEditor::QuillfenAudioProcessorEditor (QuillfenAudioProcessor& processorToEdit)
    : CoreProcessorEditor (processorToEdit)
{
    // Children are created in a fixed order that the destructor repeats; every position is an
    // absolute pixel rectangle, since resized does no layout.
    const auto rotary = juce::Slider::RotaryVerticalDrag;
    const std::initializer_list<const char*> vowelItems { "A", "E", "I", "O", "U" };

    addGroup (*this, mod1Group, "MOD 1 Group", "LFO", { 72, 222, 280, 136 });
    addMenu (*this, vowel1ComboBox, "Vowel 1 Combo Box", "Vowel to apply in the left position", vowelItems,
             { 60, 73, 48, 24 });
    addReadoutSlider (*this, filterPositionSlider, "Filter Position Slider",
                      "Modulation position between the two vowels", juce::Slider::LinearHorizontal,
                      { 124, 73, 184, 24 });
    addMenu (*this, vowel2ComboBox, "Vowel 2 Combo Box", "Vowel to apply in the right position", vowelItems,
             { 316, 73, 48, 24 });
    addReadoutSlider (*this, mixSlider, "Mix Slider", "Dry/Wet mix level", rotary, { 75, 126, 72, 56 });
    addReadoutSlider (*this, mod1DepthSlider, "MOD 1 Depth Slider", "Depth of the LFO", rotary,
                      { 151, 284, 32, 24 });
    addReadoutSlider (*this, mod1FreqSlider, "MOD 1 Freq Slider", "Frequency of the LFO, from 2Hz to 20Hz", rotary,
                      { 92, 284, 32, 24 });
    addMenu (*this, mod1WaveComboBox, "MOD 1 Wave", "Wave shape of the LFO", { "Sine", "Square", "Saw", "SC Comp" },
             { 259, 314, 80, 24 });
    // Caption labels double as readouts: while the mouse is over their slider they show its value
    // instead.
    addLabel (*this, mod1FreqLabel, "MOD 1 Freq Label", TRANS ("Rate"), captionColour, { 80, 314, 56, 24 });
    addLabel (*this, mod1DepthLabel, "MOD 1 Depth Label", TRANS ("Depth"), captionColour, { 139, 314, 54, 24 });
    addTextButton (*this, mod1TempoSyncButton, "MOD 1 Tempo Sync Button", "Tempo", "Enables tempo sync for the LFO")
        .setBounds (83, 250, 54, 16);
    addTempoSlider (*this, mod1TempoNumerSlider, "MOD 1 Tempo Numer Slider", "Nominator for the LFO's tempo sync",
                    4.0, { 78, 282, 56, 16 });
    addTempoSlider (*this, mod1TempoDenomSlider, "MOD 1 Tempo Denom Slider", "Denominator for the LFO's tempo sync",
                    32.0, { 78, 314, 56, 16 });
    addReadoutSlider (*this, mod1PhaseSlider, "MOD 1 Phase Slider", "Phase shift the LFO by up to 360 degrees",
                      rotary, { 210, 284, 32, 24 });
    addLabel (*this, mod1PhaseLabel, "MOD 1 Phase Label", TRANS ("Phase"), captionColour, { 198, 314, 56, 24 });

    {
        // The mode button uses gold for its off state and red for its on state, for both fill and
        // text.
        auto& button = addTextButton (*this, modModeButton, "Mod Mode Button", "Blend",
                                      "Blends between both vowels in parallel or a frequency in between");
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffffcc00));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff5032));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffcc00));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffff5032));
        button.setBounds (181, 109, 64, 24);
    }

    addLabel (*this, mixLabel, "Mix Label", TRANS ("Mix"), outerCaptionColour, { 95, 185, 32, 24 });
    addReadoutSlider (*this, outputGainSlider, "Output Gain Slider", "Output gain", rotary, { 278, 126, 72, 56 });
    addLabel (*this, outputGainLabel, "Output Gain Label", TRANS ("Output Gain"), outerCaptionColour,
              { 270, 185, 88, 24 });
    // Starts empty, so this label is blank except while its slider is hovered or dragged.
    addLabel (*this, filterPositionLabel, "Filter Position Label", juce::String(), outerCaptionColour,
              { 190, 48, 46, 24 });

    addChild (*this, mod1WaveView);
    mod1WaveView->setName ("MOD1 Wave View");
    mod1WaveView->setBounds (261, 284, 75, 23);

    addTextButton (*this, mod1InvertButton, "MOD 1 Invert Button", "Invert", "Inverts the LFO output")
        .setBounds (271, 250, 56, 16);
    addGroup (*this, env1Group, "ENV 1 Group", "ENV", { 72, 362, 280, 88 });
    addReadoutSlider (*this, env1AttackSlider, "ENV 1 Attack Slider", "Attack time of the envelope follower", rotary,
                      { 115, 389, 32, 24 }, true);
    addReadoutSlider (*this, env1ReleaseSlider, "ENV 1 RElease Slider", "Release time of the envelope follower",
                      rotary, { 196, 389, 32, 24 }, true);
    addReadoutSlider (*this, env1AmountSlider, "ENV 1 Amount Slider", "Amount of envelope follower modulation",
                      rotary, { 278, 389, 32, 24 });
    addLabel (*this, env1AttackLabel, "ENV 1 Attack Label", TRANS ("Attack"), captionColour, { 104, 419, 54, 24 });
    addLabel (*this, env1ReleaseLabel, "ENV 1 Release Label", TRANS ("Release"), captionColour,
              { 180, 419, 64, 24 });
    addLabel (*this, env1AmountLabel, "ENV 1 Amount Label", TRANS ("Amount"), captionColour, { 262, 419, 64, 24 });
    addReadoutSlider (*this, airSlider, "Air Slider", "Adds brightness using higher frequency formant filters",
                      rotary, { 197, 155, 32, 24 });
    addLabel (*this, airLabel, "Air Label", TRANS ("Air"), outerCaptionColour, { 195, 186, 36, 24 });
    addLabel (*this, tooltipLabel, "Tooltip Label", juce::String(), tooltipColour, { 40, 448, 344, 24 });

    // Sizing follows child creation; paint scales the background to exactly this size.
    setSize (editorWidth, editorHeight);

    const auto red = juce::Colour::fromRGB (255, 80, 50);
    const auto lightRed = juce::Colour::fromRGB (255, 118, 80);
    const auto gold = juce::Colour::fromRGB (255, 204, 0);
    const auto lightGold = juce::Colour::fromRGB (255, 221, 89);
    const auto darkGrey = juce::Colour::fromHSV (0.0f, 0.0f, 0.17f, 1.0f);

    mainLookAndFeel.setColours (red, gold);
    secondLookAndFeel.setHighlightColour (gold);
    midAnchoredLookAndFeel.setHighlightColour (gold);
    tempoButtonLookAndFeel.setColours (red, gold);

    // Popup menus of main-styled combo boxes get a dark grey background with light red text,
    // inverted when an item is highlighted.
    mainLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, darkGrey);
    mainLookAndFeel.setColour (juce::PopupMenu::textColourId, lightRed);
    mainLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, lightRed);
    mainLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, darkGrey);

    // The same scheme in light gold for controls using the second look-and-feel.
    secondLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, darkGrey);
    secondLookAndFeel.setColour (juce::PopupMenu::textColourId, lightGold);
    secondLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, lightGold);
    secondLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, darkGrey);

    tempoButtonLookAndFeel.setColour (juce::TextButton::textColourOffId, gold);

    // The main look-and-feel goes to every direct child first; the calls below replace it on
    // selected controls, so this call must come before them.
    applyLookAndFeelToChildren (&mainLookAndFeel);

    // These LFO and envelope controls switch to the second, gold-highlight look-and-feel.
    for (auto* child : std::initializer_list<juce::Component*> { mod1FreqSlider.get(), mod1DepthSlider.get(),
                                                                 vowel2ComboBox.get(), mod1PhaseSlider.get(),
                                                                 mod1WaveComboBox.get(), mod1TempoSyncButton.get(),
                                                                 mod1InvertButton.get(), mod1WaveView.get(),
                                                                 env1AttackSlider.get(), env1ReleaseSlider.get() })
        child->setLookAndFeel (&secondLookAndFeel);

    // The amount slider gets its own look-and-feel, and the two tempo sliders share another; the
    // wave menu's text and arrow are recoloured on top.
    env1AmountSlider->setLookAndFeel (&midAnchoredLookAndFeel);
    mod1WaveComboBox->setColour (juce::ComboBox::textColourId, lightGold);
    mod1WaveComboBox->setColour (juce::ComboBox::arrowColourId, lightGold);
    mod1TempoNumerSlider->setLookAndFeel (&tempoButtonLookAndFeel);
    mod1TempoDenomSlider->setLookAndFeel (&tempoButtonLookAndFeel);

    // Set on the look-and-feel the wave view uses, so the wave draws in gold.
    secondLookAndFeel.setColour (CLCore::Ondular::WaveViewer::waveColourId, gold);
    // Process-wide: fonts not yet cached resolve their typeface through it. The
    // framework holds it weakly and falls back to its own once this editor goes.
    juce::LookAndFeel::setDefaultLookAndFeel (&secondLookAndFeel);

    // A 40 ms interval gives about 25 modulation updates a second.
    startTimer (40);

    // true also routes mouse events from every nested child, so hovering any control reaches the
    // tooltip updater.
    addMouseListener (&tooltipLabelUpdater, true);
    tooltipLabelUpdater.start (tooltipLabel.get(), processor.wrapperType);

    // The tempo sliders can also be changed by dragging vertically across their buttons.
    mod1TempoNumerSlider->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);
    mod1TempoDenomSlider->setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_Vertical);

    // Order matters: readouts take each label's current caption as resting text, the ranges then
    // replace the provisional 0 to 1, and only after that are values loaded, because a slider
    // clamps its value to its range.
    setSliderDoubleClickDefaults();
    startSliderReadouts();
    setSliderRanges();

    // The base class never calls this, so the controls are loaded from the parameters once here.
    onParameterUpdate();
}

QuillfenAudioProcessorEditor::~QuillfenAudioProcessorEditor()
{
    // Readouts and the tooltip updater are stopped before the labels they write to are destroyed.
    stopSliderReadouts();
    mod1WaveView->setWave (nullptr);
    tooltipLabelUpdater.stop();
    removeMouseListener (&tooltipLabelUpdater);

    // Children first, in declaration order, while their look-and-feels still exist.
    mod1Group.reset();
    vowel1ComboBox.reset();
    filterPositionSlider.reset();
    vowel2ComboBox.reset();
    mixSlider.reset();
    mod1DepthSlider.reset();
    mod1FreqSlider.reset();
    mod1WaveComboBox.reset();
    mod1FreqLabel.reset();
    mod1DepthLabel.reset();
    mod1TempoSyncButton.reset();
    mod1TempoNumerSlider.reset();
    mod1TempoDenomSlider.reset();
    mod1PhaseSlider.reset();
    mod1PhaseLabel.reset();
    modModeButton.reset();
    mixLabel.reset();
    outputGainSlider.reset();
    outputGainLabel.reset();
    filterPositionLabel.reset();
    mod1WaveView.reset();
    mod1InvertButton.reset();
    env1Group.reset();
    env1AttackSlider.reset();
    env1ReleaseSlider.reset();
    env1AmountSlider.reset();
    env1AttackLabel.reset();
    env1ReleaseLabel.reset();
    env1AmountLabel.reset();
    airSlider.reset();
    airLabel.reset();
    tooltipLabel.reset();

    // Anything someone else attached must not keep pointing at our look-and-feels.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

QuillfenAudioProcessor& QuillfenAudioProcessorEditor::getQuillfenProcessor() const noexcept
{
    // The static_cast holds because the only constructor takes a QuillfenAudioProcessor.
    return static_cast<QuillfenAudioProcessor&> (processor);
}

void QuillfenAudioProcessorEditor::setSliderDoubleClickDefaults()
{
    namespace Q = CLCore::Quillfen::Parameters;
    namespace O = CLCore::Ondular::Parameters;
    namespace E = CLCore::AREnv::Parameters;
    // With alt held, a single click also returns the slider to this value.
    const auto alt = juce::ModifierKeys::altModifier;

    // Each slider returns to its parameter definition's default on double-click.
    filterPositionSlider->setDoubleClickReturnValue (true, Q::FILTER_POSITION.defaultValue, alt);
    mixSlider->setDoubleClickReturnValue (true, Q::MIX.defaultValue, alt);
    airSlider->setDoubleClickReturnValue (true, Q::AIR.defaultValue, alt);
    outputGainSlider->setDoubleClickReturnValue (true, Q::OUTPUTGAIN.defaultValue, alt);
    mod1FreqSlider->setDoubleClickReturnValue (true, O::FREQ.defaultValue, alt);
    // The processor registers the depth with 0, not the LFO's own default.
    mod1DepthSlider->setDoubleClickReturnValue (true, 0.0, alt);
    mod1PhaseSlider->setDoubleClickReturnValue (true, O::PHASE.defaultValue, alt);
    env1AttackSlider->setDoubleClickReturnValue (true, E::ATTACK_MS.defaultValue, alt);
    env1ReleaseSlider->setDoubleClickReturnValue (true, E::RELEASE_MS.defaultValue, alt);
    env1AmountSlider->setDoubleClickReturnValue (true, Q::ENV_AMOUNT.defaultValue, alt);
}

void QuillfenAudioProcessorEditor::startSliderReadouts()
{
    // Each readout slider paired with the caption label it writes into.
    const std::pair<ReadoutSlider*, juce::Label*> pairs[] = {
        { filterPositionSlider.get(), filterPositionLabel.get() },
        { mixSlider.get(), mixLabel.get() },
        { airSlider.get(), airLabel.get() },
        { outputGainSlider.get(), outputGainLabel.get() },
        { mod1FreqSlider.get(), mod1FreqLabel.get() },
        { mod1DepthSlider.get(), mod1DepthLabel.get() },
        { mod1PhaseSlider.get(), mod1PhaseLabel.get() },
        { env1AttackSlider.get(), env1AttackLabel.get() },
        { env1ReleaseSlider.get(), env1ReleaseLabel.get() },
        { env1AmountSlider.get(), env1AmountLabel.get() },
    };

    // The resting text is read now, so every label must already hold its caption.
    for (const auto& [slider, label] : pairs)
        slider->start (label, label->getText());
}

void QuillfenAudioProcessorEditor::setSliderRanges()
{
    namespace Q = CLCore::Quillfen::Parameters;
    namespace O = CLCore::Ondular::Parameters;
    namespace E = CLCore::AREnv::Parameters;

    // The bounds come from the DSP parameter definitions, so each slider's range matches its
    // definition; every slider gets a 0.01 step.
    const std::pair<ReadoutSlider*, const ParameterDefinition::BaseParameter<double>*> ranges[] = {
        { filterPositionSlider.get(), &Q::FILTER_POSITION },
        { mixSlider.get(), &Q::MIX },
        { airSlider.get(), &Q::AIR },
        { outputGainSlider.get(), &Q::OUTPUTGAIN },
        { mod1FreqSlider.get(), &O::FREQ },
        { mod1DepthSlider.get(), &O::DEPTH },
        { mod1PhaseSlider.get(), &O::PHASE },
        { env1AttackSlider.get(), &E::ATTACK_MS },
        { env1ReleaseSlider.get(), &E::RELEASE_MS },
        { env1AmountSlider.get(), &Q::ENV_AMOUNT },
    };

    for (const auto& [slider, definition] : ranges)
        slider->setRange (definition->minValue, definition->maxValue, 0.01);
}

void QuillfenAudioProcessorEditor::stopSliderReadouts()
{
    // The same ten sliders as startSliderReadouts; once stopped they leave their labels untouched.
    for (auto* slider : { filterPositionSlider.get(), mixSlider.get(), airSlider.get(), outputGainSlider.get(),
                          mod1FreqSlider.get(), mod1DepthSlider.get(), mod1PhaseSlider.get(), env1AttackSlider.get(),
                          env1ReleaseSlider.get(), env1AmountSlider.get() })
        slider->stop();
}

void QuillfenAudioProcessorEditor::paint (juce::Graphics& g)
{
    // White base under the background image.
    g.fillAll (juce::Colour (0xffffffff));

    // ImageCache keeps the decoded image, so repeated paints do not decode it again.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::Background_png,
                                                             BinaryData::Background_pngSize);
    // The image is twice the window's size; an undecodable one draws nothing.
    g.drawImage (background, 0, 0, editorWidth, editorHeight, 0, 0, 850, 950, false);
}

// Every child has fixed bounds from the constructor, so nothing is laid out here.
void QuillfenAudioProcessorEditor::resized()
{
}

void QuillfenAudioProcessorEditor::onParameterUpdate()
{
    auto& p = getQuillfenProcessor();
    // dontSendNotification keeps these writes from reaching sliderValueChanged, comboBoxChanged or
    // buttonClicked, which would otherwise send each value back to the processor.
    const auto quiet = juce::dontSendNotification;

    vowel1ComboBox->setSelectedId (p.vowel1Param->get(), quiet);
    vowel2ComboBox->setSelectedId (p.vowel2Param->get(), quiet);
    filterPositionSlider->setValue ((double) p.positionParam->get(), quiet);
    mixSlider->setValue ((double) p.mixParam->get(), quiet);
    modModeButton->setToggleState (p.modModeParam->get(), quiet);
    airSlider->setValue ((double) p.airParam->get(), quiet);
    outputGainSlider->setValue ((double) p.outputGainParam->get(), quiet);
    // The text follows the toggle just set: on shows FREQ, off shows BLEND.
    modModeButton->setButtonText (modModeButton->getToggleState() ? "FREQ" : "BLEND");
    mod1TempoSyncButton->setToggleState (p.mod1TempoSyncParam->get(), quiet);
    mod1InvertButton->setToggleState (p.mod1InvertParam->get(), quiet);
    mod1WaveComboBox->setSelectedId (p.mod1WaveParam->get(), quiet);
    mod1DepthSlider->setValue ((double) p.mod1DepthParam->get(), quiet);
    mod1FreqSlider->setValue ((double) p.mod1FrequencyParam->get(), quiet);
    mod1PhaseSlider->setValue ((double) p.mod1PhaseParam->get(), quiet);
    mod1TempoNumerSlider->setValue ((double) p.mod1TempoNumeratorParam->get(), quiet);
    mod1TempoDenomSlider->setValue ((double) p.mod1TempoDenominatorParam->get(), quiet);
    env1AttackSlider->setValue ((double) p.env1AttackParam->get(), quiet);
    env1ReleaseSlider->setValue ((double) p.env1ReleaseParam->get(), quiet);
    env1AmountSlider->setValue ((double) p.env1AmountParam->get(), quiet);

    // Free rate or tempo fraction: exactly one pair is shown.
    const auto synced = mod1TempoSyncButton->getToggleState();
    mod1FreqSlider->setVisible (! synced);
    mod1FreqLabel->setVisible (! synced);
    mod1TempoNumerSlider->setVisible (synced);
    mod1TempoDenomSlider->setVisible (synced);

    // The wave view follows the parameters, not the controls.
    mod1WaveView->setWave (tableForWave (p.mod1WaveParam->get()));
    mod1WaveView->setDepth ((double) p.mod1DepthParam->get());
    mod1WaveView->setPhaseShift ((double) p.mod1PhaseParam->get());
    mod1WaveView->setInvert (p.mod1InvertParam->get());
    mod1WaveView->repaint();
}

void QuillfenAudioProcessorEditor::timerCallback()
{
    // Published by the audio thread once per block; never a half-written value.
    mainLookAndFeel.setModulationValue (getQuillfenProcessor().getModulationOutput());
    // Only the filter position slider is repainted on each tick to pick up the new value.
    filterPositionSlider->repaint();
}

// Linear search over the twelve slider and parameter pairs; any other slider gives nullptr, which
// the gesture and value handlers treat as nothing to do.
juce::RangedAudioParameter* QuillfenAudioProcessorEditor::parameterForSlider (const juce::Slider* slider) const noexcept
{
    auto& p = getQuillfenProcessor();

    const std::pair<const juce::Slider*, juce::RangedAudioParameter*> sliders[] = {
        { filterPositionSlider.get(), p.positionParam },
        { mixSlider.get(), p.mixParam },
        { airSlider.get(), p.airParam },
        { outputGainSlider.get(), p.outputGainParam },
        { mod1DepthSlider.get(), p.mod1DepthParam },
        { mod1FreqSlider.get(), p.mod1FrequencyParam },
        { mod1PhaseSlider.get(), p.mod1PhaseParam },
        { env1AttackSlider.get(), p.env1AttackParam },
        { env1ReleaseSlider.get(), p.env1ReleaseParam },
        { env1AmountSlider.get(), p.env1AmountParam },
        { mod1TempoNumerSlider.get(), p.mod1TempoNumeratorParam },
        { mod1TempoDenomSlider.get(), p.mod1TempoDenominatorParam },
    };

    for (const auto& [s, parameter] : sliders)
        if (s == slider)
            return parameter;

    return nullptr;
}

void QuillfenAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto& p = getQuillfenProcessor();

    // The tempo sliders hold integer parameters, so they take the int path; the float cast below
    // would not match them.
    if (slider == mod1TempoNumerSlider.get() || slider == mod1TempoDenomSlider.get())
    {
        auto* parameter = slider == mod1TempoNumerSlider.get() ? p.mod1TempoNumeratorParam
                                                                : p.mod1TempoDenominatorParam;
        // The cast truncates; with a step of 1 the value is already whole.
        p.setParameterValue (parameter, (int) slider->getValue());
        return;
    }

    // Every other mapped slider has a float parameter; a failed cast or an unmapped slider writes
    // nothing.
    if (auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameterForSlider (slider)))
        p.setParameterValue (parameter, (float) slider->getValue());
}

void QuillfenAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    // Drag start and end bracket a host gesture for the float and tempo sliders alike.
    if (auto* parameter = parameterForSlider (slider))
        parameter->beginChangeGesture();
}

void QuillfenAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterForSlider (slider))
        parameter->endChangeGesture();
}

void QuillfenAudioProcessorEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto& p = getQuillfenProcessor();
    juce::AudioParameterInt* parameter = nullptr;

    if (comboBox == vowel1ComboBox.get())
        parameter = p.vowel1Param;
    else if (comboBox == vowel2ComboBox.get())
        parameter = p.vowel2Param;
    else if (comboBox == mod1WaveComboBox.get())
        parameter = p.mod1WaveParam;

    // The selected id is the item's 1-based position, written as the parameter's integer value.
    if (parameter != nullptr)
        p.setParameterValue (parameter, comboBox->getSelectedId());
}

void QuillfenAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& p = getQuillfenProcessor();
    juce::AudioParameterBool* parameter = nullptr;

    // The parameter is set to the opposite of the button's current toggle: a button showing on
    // writes 0, one showing off writes 1.
    if (button == modModeButton.get())
        parameter = p.modModeParam;
    else if (button == mod1TempoSyncButton.get())
        parameter = p.mod1TempoSyncParam;
    else if (button == mod1InvertButton.get())
        parameter = p.mod1InvertParam;

    // The button shows the new state when the refresh this schedules has run.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (button->getToggleState() ? 0.0f : 1.0f);
}
