/*
 * Tests the plugin editor: the children it builds and their settings, how host-side parameter
 * writes reach its controls, how its controls write parameters back, and how mouse edits are
 * reported to the host. EditorTest builds an editor on a live processor, and pump pushes pending
 * changes through to the editor before running the message loop, so host writes appear in the
 * controls only after a pump. EditorWindowTest puts that editor into a DesktopWindow and attaches
 * a HostLog, so tests can check the order of gesture-begin, value and gesture-end notifications
 * caused by real mouse events. childTable and readoutTable hold the expected name, type, bounds,
 * look, tooltip, range and default of each child, and tests walk them row by row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MouseDriver.h"
#include "ParameterBroadcasts.h"
#include "dsp/WaveTables.h"
#include "editor/QuillfenAudioProcessorEditor.h"
#include "plugin/QuillfenAudioProcessor.h"

namespace
{
using Editor = QuillfenAudioProcessorEditor;
using CLCore::Ondular::WaveViewer;

// Searches direct children only, by component name; the first match wins, and null is returned
// when no name matches.
juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

// Throws rather than returning null, so a wrong name or type fails the test with the name in the
// message instead of crashing on a null dereference; gtest reports the uncaught exception as a
// failure.
template <typename T>
T& child (juce::Component& parent, const juce::String& name)
{
    auto* c = dynamic_cast<T*> (childNamed (parent, name));

    if (c == nullptr)
        throw std::runtime_error (("no child " + name).toStdString());

    return *c;
}

// Host side: what a host's automation does.
void hostSet (juce::RangedAudioParameter* parameter, float plainValue)
{
    // Converts the plain value to 0..1 through the parameter's own range, so callers pass values
    // in the parameter's units, such as a vowel number or milliseconds. setValueNotifyingHost then
    // informs listeners such as HostLog, which records a 'v'.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Records what the host hears: gestures and value changes, in order.
struct HostLog : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b'egin, 'v'alue, 'e'nd
        int index;
    };

    // Only the parameter index is kept, not the value: tests check the order of events and which
    // parameter they concern, and read values from the parameters themselves.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ({ 'v', index });
    }
    // Changes to the processor as a whole are ignored; only per-parameter events are recorded.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'b', index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'e', index });
    }

    // Events are appended in call order; tests clear the vector before each step they check.
    std::vector<Event> events;
};

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // gtest creates a new fixture for each test, so every test starts with a fresh processor
        // and editor.
        editor = std::make_unique<Editor> (processor);
    }

    void TearDown() override
    {
        // The editor is destroyed before the final pump, so any callback it left queued runs with
        // the editor gone and shows up in this test rather than in a later one.
        editor.reset();
        pump (10);
    }

    // Lets the broadcaster pass every change made so far on to the editor's
    // refresh, then runs the message loop for the given time.
    void pump (int ms = 60)
    {
        // EXPECT rather than ASSERT, so the message loop below still runs when delivery fails.
        EXPECT_TRUE (QuillfenTest::deliverParameterChanges (processor)) << "changes never reached the editor";
        // Timers and asynchronous updates of the editor, such as its refresh, run only while this
        // loop is running.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    template <typename T>
    T& get (const juce::String& name)
    {
        return child<T> (*editor, name);
    }

    using Readout = Editor::ReadoutSlider;

    // Declared before the editor, so the editor is destroyed first and never outlives the
    // processor it reads.
    QuillfenAudioProcessor processor;
    std::unique_ptr<Editor> editor;
};

// Editor inside a real top-level window, for tests about the mouse.
class EditorWindowTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The editor is built before it is added to the window. The listener is attached last, so
        // nothing done during SetUp ends up in the log.
        EditorTest::SetUp();
        ASSERT_TRUE (window.hasPeer()) << "needs a display (run under xvfb-run)";
        window.addAndMakeVisible (*editor);
        processor.addListener (&log);
    }

    void TearDown() override
    {
        // The listener is detached before the editor is removed and destroyed, so teardown adds
        // nothing to a log that is about to go.
        processor.removeListener (&log);
        window.removeChildComponent (editor.get());
        EditorTest::TearDown();
    }

    juce::Point<float> centreOf (const juce::String& name)
    {
        // Returns the child's centre in editor coordinates; tests pass it as window coordinates,
        // which match because the editor sits at the window's top-left. A name that matches no
        // child makes this dereference null.
        return childNamed (*editor, name)->getBounds().getCentre().toFloat();
    }

    // The window is exactly the editor's size, so every child's centre lies inside the window.
    DesktopWindow window { { 40, 40, Editor::editorWidth, Editor::editorHeight } };
    HostLog log;
};

// Tells isKind which JUCE class each childTable row must be.
enum class Kind
{
    group,
    menu,
    readout,
    tempo,
    button,
    label,
    wave
};

// Selects the look-and-feel check in the children test. main means sharing the Filter Position
// slider's look, second means the global default look, and the other two are specific classes.
enum class Look
{
    main,
    second,
    // Must be a MidAnchoredLookAndFeel that is not a QuillfenLookAndFeel.
    midAnchored,
    tempo
};

struct ChildRow
{
    const char* name;
    Kind kind;
    // For labels, nullptr means the text is not checked; only the Tooltip Label uses it, since its
    // text changes with hovering.
    const char* text; // caption, button text or label text
    const char* tooltip;
    juce::Rectangle<int> bounds;
    Look look;
};

// Row i describes child index i, which is also its z order, so reordering the editor's
// addAndMakeVisible calls breaks this table.
const ChildRow childTable[] = {
    { "MOD 1 Group", Kind::group, "LFO", "", { 72, 222, 280, 136 }, Look::main },
    { "Vowel 1 Combo Box", Kind::menu, "", "Vowel to apply in the left position", { 60, 73, 48, 24 }, Look::main },
    { "Filter Position Slider", Kind::readout, "", "Modulation position between the two vowels", { 124, 73, 184, 24 }, Look::main },
    { "Vowel 2 Combo Box", Kind::menu, "", "Vowel to apply in the right position", { 316, 73, 48, 24 }, Look::second },
    { "Mix Slider", Kind::readout, "", "Dry/Wet mix level", { 75, 126, 72, 56 }, Look::main },
    { "MOD 1 Depth Slider", Kind::readout, "", "Depth of the LFO", { 151, 284, 32, 24 }, Look::second },
    { "MOD 1 Freq Slider", Kind::readout, "", "Frequency of the LFO, from 2Hz to 20Hz", { 92, 284, 32, 24 }, Look::second },
    { "MOD 1 Wave", Kind::menu, "", "Wave shape of the LFO", { 259, 314, 80, 24 }, Look::second },
    { "MOD 1 Freq Label", Kind::label, "Rate", "", { 80, 314, 56, 24 }, Look::main },
    { "MOD 1 Depth Label", Kind::label, "Depth", "", { 139, 314, 54, 24 }, Look::main },
    { "MOD 1 Tempo Sync Button", Kind::button, "Tempo", "Enables tempo sync for the LFO", { 83, 250, 54, 16 }, Look::second },
    { "MOD 1 Tempo Numer Slider", Kind::tempo, "", "Nominator for the LFO's tempo sync", { 78, 282, 56, 16 }, Look::tempo },
    { "MOD 1 Tempo Denom Slider", Kind::tempo, "", "Denominator for the LFO's tempo sync", { 78, 314, 56, 16 }, Look::tempo },
    { "MOD 1 Phase Slider", Kind::readout, "", "Phase shift the LFO by up to 360 degrees", { 210, 284, 32, 24 }, Look::second },
    { "MOD 1 Phase Label", Kind::label, "Phase", "", { 198, 314, 56, 24 }, Look::main },
    { "Mod Mode Button", Kind::button, "FREQ", "Blends between both vowels in parallel or a frequency in between", { 181, 109, 64, 24 }, Look::main },
    { "Mix Label", Kind::label, "Mix", "", { 95, 185, 32, 24 }, Look::main },
    { "Output Gain Slider", Kind::readout, "", "Output gain", { 278, 126, 72, 56 }, Look::main },
    { "Output Gain Label", Kind::label, "Output Gain", "", { 270, 185, 88, 24 }, Look::main },
    { "Filter Position Label", Kind::label, "", "", { 190, 48, 46, 24 }, Look::main },
    { "MOD1 Wave View", Kind::wave, "", "", { 261, 284, 75, 23 }, Look::second },
    { "MOD 1 Invert Button", Kind::button, "Invert", "Inverts the LFO output", { 271, 250, 56, 16 }, Look::second },
    { "ENV 1 Group", Kind::group, "ENV", "", { 72, 362, 280, 88 }, Look::main },
    { "ENV 1 Attack Slider", Kind::readout, "", "Attack time of the envelope follower", { 115, 389, 32, 24 }, Look::second },
    { "ENV 1 RElease Slider", Kind::readout, "", "Release time of the envelope follower", { 196, 389, 32, 24 }, Look::second },
    { "ENV 1 Amount Slider", Kind::readout, "", "Amount of envelope follower modulation", { 278, 389, 32, 24 }, Look::midAnchored },
    { "ENV 1 Attack Label", Kind::label, "Attack", "", { 104, 419, 54, 24 }, Look::main },
    { "ENV 1 Release Label", Kind::label, "Release", "", { 180, 419, 64, 24 }, Look::main },
    { "ENV 1 Amount Label", Kind::label, "Amount", "", { 262, 419, 64, 24 }, Look::main },
    { "Air Slider", Kind::readout, "", "Adds brightness using higher frequency formant filters", { 197, 155, 32, 24 }, Look::main },
    { "Air Label", Kind::label, "Air", "", { 195, 186, 36, 24 }, Look::main },
    { "Tooltip Label", Kind::label, nullptr, "", { 40, 448, 344, 24 }, Look::main },
};

// The tempo case needs a Slider that is not a ReadoutSlider, so the two kinds cannot pass for each
// other.
bool isKind (juce::Component* c, Kind kind)
{
    switch (kind)
    {
        case Kind::group: return dynamic_cast<juce::GroupComponent*> (c) != nullptr;
        case Kind::menu: return dynamic_cast<juce::ComboBox*> (c) != nullptr;
        case Kind::readout: return dynamic_cast<Editor::ReadoutSlider*> (c) != nullptr;
        case Kind::tempo:
            return dynamic_cast<juce::Slider*> (c) != nullptr && dynamic_cast<Editor::ReadoutSlider*> (c) == nullptr;
        case Kind::button: return dynamic_cast<juce::TextButton*> (c) != nullptr;
        case Kind::label: return dynamic_cast<juce::Label*> (c) != nullptr;
        case Kind::wave: return dynamic_cast<WaveViewer*> (c) != nullptr;
    }
    // Reached only for a value outside the enum.
    return false;
}

// Maps a slider's name to the processor parameter it should drive. Names not listed give null,
// which callers ASSERT against.
juce::RangedAudioParameter* parameterOf (QuillfenAudioProcessor& p, const juce::String& slider)
{
    const std::pair<const char*, juce::RangedAudioParameter*> map[] = {
        { "Filter Position Slider", p.positionParam }, { "Mix Slider", p.mixParam },
        { "Air Slider", p.airParam }, { "Output Gain Slider", p.outputGainParam },
        { "MOD 1 Freq Slider", p.mod1FrequencyParam }, { "MOD 1 Depth Slider", p.mod1DepthParam },
        { "MOD 1 Phase Slider", p.mod1PhaseParam }, { "ENV 1 Attack Slider", p.env1AttackParam },
        { "ENV 1 RElease Slider", p.env1ReleaseParam }, { "ENV 1 Amount Slider", p.env1AmountParam },
        { "MOD 1 Tempo Numer Slider", p.mod1TempoNumeratorParam },
        { "MOD 1 Tempo Denom Slider", p.mod1TempoDenominatorParam },
    };

    for (const auto& [name, parameter] : map)
        if (slider == name)
            return parameter;

    return nullptr;
}

// doubleClickValue is the default used by both the double-click test and the Alt-click test.
struct Range
{
    const char* slider;
    const char* label;
    const char* caption;
    double minimum, maximum, doubleClickValue;
};

// There are ten rows, one per ReadoutSlider. Filter Position has an empty caption, so its label is
// blank whenever the mouse is not over the slider.
const Range readoutTable[] = {
    { "Filter Position Slider", "Filter Position Label", "", 0.0, 1.0, 0.5 },
    { "Mix Slider", "Mix Label", "Mix", 0.0, 1.0, 1.0 },
    { "Air Slider", "Air Label", "Air", 0.0, 1.0, 0.5 },
    { "Output Gain Slider", "Output Gain Label", "Output Gain", 0.0, 2.0, 1.0 },
    { "MOD 1 Freq Slider", "MOD 1 Freq Label", "Rate", 0.5, 20.0, 2.0 },
    { "MOD 1 Depth Slider", "MOD 1 Depth Label", "Depth", 0.0, 1.0, 0.0 },
    { "MOD 1 Phase Slider", "MOD 1 Phase Label", "Phase", 0.0, 360.0, 0.0 },
    { "ENV 1 Attack Slider", "ENV 1 Attack Label", "Attack", 0.1, 10000.0, 20.0 },
    { "ENV 1 RElease Slider", "ENV 1 Release Label", "Release", 0.1, 10000.0, 200.0 },
    { "ENV 1 Amount Slider", "ENV 1 Amount Label", "Amount", -5.0, 5.0, 0.0 },
};

// Compares every pixel exactly; images with different bounds count as different.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Counts pixels whose ARGB matches exactly, so edge pixels blended to another shade are not
// counted.
int countInRow (const juce::Image& image, int row, juce::Colour colour)
{
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        n += image.getPixelAt (x, row).getARGB() == colour.getARGB() ? 1 : 0;
    return n;
}
} // namespace

TEST_F (EditorTest, BuildsTheThirtyTwoChildrenInOrderWithTheirSettings)
{
    ASSERT_EQ (editor->getNumChildComponents(), 32);
    EXPECT_EQ (editor->getWidth(), 425);
    EXPECT_EQ (editor->getHeight(), 475);
    EXPECT_FALSE (editor->isResizable());

    // mainLook is taken from the Filter Position slider, which every Look::main row must share.
    // secondLook is the global default, which the editor is expected to have replaced with its own
    // look, as the next line checks.
    auto* mainLook = &get<Readout> ("Filter Position Slider").getLookAndFeel();
    auto* secondLook = &juce::LookAndFeel::getDefaultLookAndFeel();
    ASSERT_NE (dynamic_cast<QuillfenLookAndFeel*> (secondLook), nullptr) << "default look-and-feel is the editor's";
    ASSERT_NE (mainLook, secondLook);

    for (int i = 0; i < 32; ++i)
    {
        const auto& row = childTable[i];
        SCOPED_TRACE (row.name);
        auto* c = editor->getChildComponent (i); // child index is the z order
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->getName(), juce::String (row.name));
        EXPECT_TRUE (isKind (c, row.kind));
        EXPECT_EQ (c->getBounds(), row.bounds);
        EXPECT_TRUE (c->isVisible() || row.kind == Kind::tempo); // tempo pair hidden while sync is off

        auto* look = &c->getLookAndFeel();
        switch (row.look)
        {
            case Look::main: EXPECT_EQ (look, mainLook); break;
            case Look::second: EXPECT_EQ (look, secondLook); break;
            case Look::midAnchored:
                EXPECT_NE (dynamic_cast<Editor::MidAnchoredLookAndFeel*> (look), nullptr);
                EXPECT_EQ (dynamic_cast<QuillfenLookAndFeel*> (look), nullptr);
                break;
            case Look::tempo: EXPECT_NE (dynamic_cast<QuillfenTempoButtonLookAndFeel*> (look), nullptr); break;
        }

        // Every child except the groups must accept a tooltip, and its tooltip must match the row,
        // including an empty one.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c))
            EXPECT_EQ (client->getTooltip(), juce::String (row.tooltip));
        else
            EXPECT_EQ (row.kind, Kind::group);

        if (auto* group = dynamic_cast<juce::GroupComponent*> (c))
        {
            EXPECT_EQ (group->getText(), juce::String (row.text));
            EXPECT_EQ (group->getTextLabelPosition(), juce::Justification (juce::Justification::centred));
            EXPECT_EQ (group->findColour (juce::GroupComponent::outlineColourId), juce::Colour (0xffffdf5e));
            EXPECT_EQ (group->findColour (juce::GroupComponent::textColourId), juce::Colour (0xffffdf5e));
        }
        if (auto* button = dynamic_cast<juce::TextButton*> (c))
        {
            EXPECT_EQ (button->getButtonText(), juce::String (row.text));
            EXPECT_FALSE (button->getClickingTogglesState());
        }
        // The Tooltip Label's row has null text, so its text, font, justification and editability
        // are not checked here.
        if (auto* label = dynamic_cast<juce::Label*> (c); label != nullptr && row.text != nullptr)
        {
            EXPECT_EQ (label->getText(), juce::String (row.text));
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);
            EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
            EXPECT_FALSE (label->isEditable());
        }
    }
}

TEST_F (EditorTest, MenusHoldTheirItemsAndColours)
{
    for (auto* name : { "Vowel 1 Combo Box", "Vowel 2 Combo Box" })
    {
        auto& menu = get<juce::ComboBox> (name);
        // Item ids run from 1, so id 0 stays free to mean that nothing is selected.
        ASSERT_EQ (menu.getNumItems(), 5);
        const char* vowels[] = { "A", "E", "I", "O", "U" };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (menu.getItemText (i), juce::String (vowels[i]));
            EXPECT_EQ (menu.getItemId (i), i + 1);
        }
        EXPECT_FALSE (menu.isTextEditable());
        EXPECT_EQ (menu.getTextWhenNoChoicesAvailable(), "(no choices)");
    }

    auto& wave = get<juce::ComboBox> ("MOD 1 Wave");
    ASSERT_EQ (wave.getNumItems(), 4);
    const char* waves[] = { "Sine", "Square", "Saw", "SC Comp" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (wave.getItemText (i), juce::String (waves[i]));
        EXPECT_EQ (wave.getItemId (i), i + 1);
    }

    // Text colour: each look-and-feel's highlight, the wave menu its own.
    EXPECT_EQ (get<juce::ComboBox> ("Vowel 1 Combo Box").findColour (juce::ComboBox::textColourId), juce::Colour (0xffff5032));
    EXPECT_EQ (get<juce::ComboBox> ("Vowel 2 Combo Box").findColour (juce::ComboBox::textColourId), juce::Colour (0xffffcc00));
    EXPECT_EQ (wave.findColour (juce::ComboBox::textColourId), juce::Colour (0xffffdd59));
    EXPECT_EQ (wave.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xffffdd59));

    // Popup menu colours are read from the look-and-feel each box uses, not from the box itself.
    struct PopupColours
    {
        const char* menu;
        juce::uint32 text;
    };
    for (const auto& row : { PopupColours { "Vowel 1 Combo Box", 0xffff7650 }, PopupColours { "Vowel 2 Combo Box", 0xffffdd59 },
                             PopupColours { "MOD 1 Wave", 0xffffdd59 } })
    {
        SCOPED_TRACE (row.menu);
        auto& lf = get<juce::ComboBox> (row.menu).getLookAndFeel();
        EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff2b2b2b));
        EXPECT_EQ (lf.findColour (juce::PopupMenu::textColourId), juce::Colour (row.text));
        EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (row.text));
        EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff2b2b2b));
    }
}

TEST_F (EditorTest, ButtonsLabelsTempoSlidersAndWaveViewTakeTheirColours)
{
    auto& mode = get<juce::TextButton> ("Mod Mode Button");
    EXPECT_EQ (mode.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffffcc00));
    EXPECT_EQ (mode.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffff5032));
    EXPECT_EQ (mode.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffcc00));
    EXPECT_EQ (mode.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffff5032));

    for (auto* name : { "Mix Label", "Output Gain Label", "Filter Position Label", "Air Label" })
        EXPECT_EQ (get<juce::Label> (name).findColour (juce::Label::textColourId), juce::Colour (0xffff8773)) << name;
    for (auto* name : { "MOD 1 Freq Label", "MOD 1 Depth Label", "MOD 1 Phase Label", "ENV 1 Attack Label",
                        "ENV 1 Release Label", "ENV 1 Amount Label" })
        EXPECT_EQ (get<juce::Label> (name).findColour (juce::Label::textColourId), juce::Colour (0xffffdf5e)) << name;
    EXPECT_EQ (get<juce::Label> ("Tooltip Label").findColour (juce::Label::textColourId), juce::Colour (0xff9a9f50));

    for (auto* name : { "MOD 1 Tempo Numer Slider", "MOD 1 Tempo Denom Slider" })
    {
        SCOPED_TRACE (name);
        auto& slider = get<juce::Slider> (name);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::IncDecButtons);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffffdf5e));
        // Only the alpha is checked: the text box background and outline must be fully
        // transparent, whatever their RGB.
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxBackgroundColourId).getAlpha(), 0);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId).getAlpha(), 0);
        EXPECT_EQ (slider.getLookAndFeel().findColour (juce::TextButton::textColourOffId), juce::Colour (0xffffcc00));
        EXPECT_FALSE (slider.isDoubleClickReturnEnabled());
    }
    EXPECT_EQ (get<juce::Slider> ("MOD 1 Tempo Numer Slider").getMaximum(), 4.0);
    EXPECT_EQ (get<juce::Slider> ("MOD 1 Tempo Denom Slider").getMaximum(), 32.0);

    EXPECT_EQ (get<WaveViewer> ("MOD1 Wave View").findColour (WaveViewer::waveColourId), juce::Colour (0xffffcc00));
}

TEST_F (EditorTest, ReadoutSlidersHaveRangesStepsDoubleClickValuesAndCaptions)
{
    for (const auto& row : readoutTable)
    {
        SCOPED_TRACE (row.slider);
        auto& slider = get<Readout> (row.slider);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), row.minimum);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), row.maximum);
        // Every readout slider steps in 0.01.
        EXPECT_DOUBLE_EQ (slider.getInterval(), 0.01);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), row.doubleClickValue);
        EXPECT_EQ (slider.getSliderStyle(), juce::String (row.slider) == "Filter Position Slider"
                                                 ? juce::Slider::LinearHorizontal
                                                 : juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (get<juce::Label> (row.label).getText(), juce::String (row.caption));

        // The envelope-time sliders, told apart by their maximum of 10000, are skewed: halfway
        // along the slider gives 0.1 + 9999.9 × 0.5^(1/0.6), about 3150. The other sliders are
        // linear, so halfway gives the midpoint, for example 0 on the -5..5 amount range.
        const auto isEnvelopeTime = row.maximum == 10000.0;
        const auto middle = slider.proportionOfLengthToValue (0.5);
        if (isEnvelopeTime)
            EXPECT_NEAR (middle, 0.1 + 9999.9 * std::pow (0.5, 1.0 / 0.6), 0.01);
        else
            EXPECT_NEAR (middle, 0.5 * (row.minimum + row.maximum), 1e-9);
    }
}

TEST_F (EditorTest, OpensWithTheCurrentParameterValues)
{
    // Values set before the editor exists, straight into the parameters.
    editor.reset();
    hostSet (processor.vowel1Param, 4);
    hostSet (processor.vowel2Param, 5);
    hostSet (processor.positionParam, 0.25f);
    // With the mode parameter false, the button must read "BLEND" and stay untoggled.
    hostSet (processor.modModeParam, 0.0f);
    hostSet (processor.mod1WaveParam, 2);
    hostSet (processor.env1AttackParam, 1234.5f);
    hostSet (processor.env1AmountParam, -2.5f);
    hostSet (processor.mod1TempoDenominatorParam, 7);
    editor = std::make_unique<Editor> (processor);

    EXPECT_EQ (get<juce::ComboBox> ("Vowel 1 Combo Box").getSelectedId(), 4);
    EXPECT_EQ (get<juce::ComboBox> ("Vowel 2 Combo Box").getSelectedId(), 5);
    EXPECT_DOUBLE_EQ (get<Readout> ("Filter Position Slider").getValue(), 0.25);
    // Mix is not set in this test, so the expected 1.0 is the processor's initial value; the same
    // holds for the tempo numerator's 1.
    EXPECT_DOUBLE_EQ (get<Readout> ("Mix Slider").getValue(), 1.0);
    EXPECT_EQ (get<juce::TextButton> ("Mod Mode Button").getButtonText(), "BLEND");
    EXPECT_FALSE (get<juce::TextButton> ("Mod Mode Button").getToggleState());
    EXPECT_EQ (get<juce::ComboBox> ("MOD 1 Wave").getSelectedId(), 2);
    EXPECT_DOUBLE_EQ (get<Readout> ("ENV 1 Attack Slider").getValue(), 1234.5);
    EXPECT_DOUBLE_EQ (get<Readout> ("ENV 1 Amount Slider").getValue(), -2.5);
    EXPECT_DOUBLE_EQ (get<juce::Slider> ("MOD 1 Tempo Denom Slider").getValue(), 7.0);
    EXPECT_DOUBLE_EQ (get<juce::Slider> ("MOD 1 Tempo Numer Slider").getValue(), 1.0);

    // Tempo sync off: the free rate shows, the tempo fraction doesn't.
    EXPECT_TRUE (get<Readout> ("MOD 1 Freq Slider").isVisible());
    EXPECT_TRUE (get<juce::Label> ("MOD 1 Freq Label").isVisible());
    EXPECT_FALSE (get<juce::Slider> ("MOD 1 Tempo Numer Slider").isVisible());
    EXPECT_FALSE (get<juce::Slider> ("MOD 1 Tempo Denom Slider").isVisible());

    // Only the prefix is checked, since the rest of the default line is free text.
    EXPECT_TRUE (get<juce::Label> ("Tooltip Label").getText().startsWith ("Quillfen 2.3.0 "));
}

TEST_F (EditorTest, HostChangesReachTheControlsOnlyAtTheCoalescedRefresh)
{
    // This first pump clears out anything pending from construction, so the later checks see only
    // the writes below.
    pump();
    hostSet (processor.vowel2Param, 3);
    hostSet (processor.mixParam, 0.3f);
    hostSet (processor.outputGainParam, 1.7f);
    hostSet (processor.mod1PhaseParam, 90.0f);
    hostSet (processor.mod1TempoSyncParam, 1.0f);
    hostSet (processor.mod1TempoNumeratorParam, 3);
    hostSet (processor.env1ReleaseParam, 5000.0f);

    // Nothing until the message thread runs the refresh.
    EXPECT_EQ (get<juce::ComboBox> ("Vowel 2 Combo Box").getSelectedId(), 2);
    EXPECT_DOUBLE_EQ (get<Readout> ("Mix Slider").getValue(), 1.0);
    EXPECT_TRUE (get<Readout> ("MOD 1 Freq Slider").isVisible());

    pump();
    EXPECT_EQ (get<juce::ComboBox> ("Vowel 2 Combo Box").getSelectedId(), 3);
    EXPECT_NEAR (get<Readout> ("Mix Slider").getValue(), 0.3, 1e-6);
    EXPECT_NEAR (get<Readout> ("Output Gain Slider").getValue(), 1.7, 1e-6);
    EXPECT_NEAR (get<Readout> ("MOD 1 Phase Slider").getValue(), 90.0, 1e-6);
    EXPECT_NEAR (get<Readout> ("ENV 1 RElease Slider").getValue(), 5000.0, 1e-3);
    EXPECT_TRUE (get<juce::TextButton> ("MOD 1 Tempo Sync Button").getToggleState());
    EXPECT_DOUBLE_EQ (get<juce::Slider> ("MOD 1 Tempo Numer Slider").getValue(), 3.0);
    EXPECT_FALSE (get<Readout> ("MOD 1 Freq Slider").isVisible());
    EXPECT_FALSE (get<juce::Label> ("MOD 1 Freq Label").isVisible());
    EXPECT_TRUE (get<juce::Slider> ("MOD 1 Tempo Numer Slider").isVisible());
    EXPECT_TRUE (get<juce::Slider> ("MOD 1 Tempo Denom Slider").isVisible());

    // Turning sync off again must swap the free-rate controls back in.
    hostSet (processor.mod1TempoSyncParam, 0.0f);
    pump();
    EXPECT_TRUE (get<Readout> ("MOD 1 Freq Slider").isVisible());
    EXPECT_TRUE (get<juce::Label> ("MOD 1 Freq Label").isVisible());
    EXPECT_FALSE (get<juce::Slider> ("MOD 1 Tempo Numer Slider").isVisible());
    EXPECT_FALSE (get<juce::Slider> ("MOD 1 Tempo Denom Slider").isVisible());
}

// 12 lies above the numerator slider's maximum of 4, so the slider shows 4 while the parameter
// keeps 12. The listener is attached only around the pump, so any write caused by the clamped
// slider value during the refresh would show up in the log.
TEST_F (EditorTest, ValuesBeyondASlidersRangeShowAsItsEndAndStayInTheParameter)
{
    HostLog log;
    hostSet (processor.mod1TempoNumeratorParam, 12);
    processor.addListener (&log);
    pump();
    processor.removeListener (&log);

    EXPECT_DOUBLE_EQ (get<juce::Slider> ("MOD 1 Tempo Numer Slider").getValue(), 4.0);
    EXPECT_EQ (processor.mod1TempoNumeratorParam->get(), 12);
    EXPECT_TRUE (log.events.empty()) << "a refresh must write no parameter";
}

// A standalone WaveViewer is given the same settings directly, and the editor's view must paint
// identical pixels. Wave 4 must use the sidechain table. The order 3, 4, 1 makes every case a
// change of wave.
TEST_F (EditorTest, WaveViewFollowsTheWaveParametersWithSideChainShapeBeyondSaw)
{
    auto& view = get<WaveViewer> ("MOD1 Wave View");

    WaveViewer reference;
    reference.setBounds (view.getLocalBounds());
    // The reference shares the editor's look-and-feel, so colours cannot cause pixel differences.
    reference.setLookAndFeel (&view.getLookAndFeel());

    const auto& tables = CLCore::Ondular::WaveTables::getInstance();
    struct Case
    {
        int wave;
        const double* table;
    };

    for (const auto& c : { Case { 3, tables.sawTable }, Case { 4, tables.sidechainTable }, Case { 1, tables.sineTable } })
    {
        SCOPED_TRACE (c.wave);
        hostSet (processor.mod1WaveParam, (float) c.wave);
        hostSet (processor.mod1DepthParam, 0.7f);
        hostSet (processor.mod1PhaseParam, 45.0f);
        hostSet (processor.mod1InvertParam, 1.0f);
        pump();

        reference.setWave (c.table);
        // Depth is read back from the parameter rather than passed as 0.7f, so the reference gets
        // the value as stored after hostSet's round trip through 0..1.
        reference.setDepth (processor.mod1DepthParam->get());
        reference.setPhaseShift (45.0);
        reference.setInvert (true);

        EXPECT_TRUE (sameImage (view.createComponentSnapshot (view.getLocalBounds()),
                                reference.createComponentSnapshot (reference.getLocalBounds())));
    }

    // Detaches the reference from the editor's look-and-feel before the reference is destroyed.
    reference.setLookAndFeel (nullptr);
}

// Menus and tempo sliders write their parameters with no gesture around them: five edits must give
// exactly five 'v' events and no 'b' or 'e'.
TEST_F (EditorTest, MenusAndTempoSlidersWriteTheirIntParametersWithoutGestures)
{
    HostLog log;
    processor.addListener (&log);

    // sendNotificationSync runs the box's listeners before the next line reads the parameter.
    get<juce::ComboBox> ("MOD 1 Wave").setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.mod1WaveParam->get(), 3);
    get<juce::ComboBox> ("Vowel 1 Combo Box").setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (processor.vowel1Param->get(), 5);
    get<juce::ComboBox> ("Vowel 2 Combo Box").setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (processor.vowel2Param->get(), 1);

    get<juce::Slider> ("MOD 1 Tempo Denom Slider").setValue (24.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.mod1TempoDenominatorParam->get(), 24);
    get<juce::Slider> ("MOD 1 Tempo Numer Slider").setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.mod1TempoNumeratorParam->get(), 3);

    processor.removeListener (&log);
    for (const auto& e : log.events)
        EXPECT_EQ (e.kind, 'v');
    EXPECT_EQ (log.events.size(), 5u);
}

TEST_F (EditorTest, FloatSlidersWriteTheirOwnParameter)
{
    for (const auto& row : readoutTable)
    {
        SCOPED_TRACE (row.slider);
        auto& slider = get<Readout> (row.slider);
        // The target is 37% across each range, for example 0.74 on Output Gain's 0..2 range or
        // 3700.063 on Attack's 0.1..10000. The 0.006 tolerance covers the 0.01 step (at most 0.005
        // of snapping) plus float storage.
        const auto target = row.minimum + 0.37 * (row.maximum - row.minimum);
        slider.setValue (target, juce::sendNotificationSync);
        auto* parameter = parameterOf (processor, row.slider);
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), slider.getValue(), 0.006);
    }
}

// A press, two drags and a release must give one gesture: 'b' first, 'e' last, only 'v' in
// between, all on the position parameter.
TEST_F (EditorWindowTest, DraggingASliderBracketsItsWritesInOneGesture)
{
    const auto bounds = get<Readout> ("Filter Position Slider").getBounds().toFloat();
    // The drag starts 40 px into the slider and ends 20 px before its right edge, which the test
    // expects to give a value above 0.8.
    const juce::Point<float> start { bounds.getX() + 40.0f, bounds.getCentreY() };
    const juce::Point<float> end { bounds.getRight() - 20.0f, bounds.getCentreY() };

    window.moveTo (start);
    window.press (start);
    window.dragTo (start + juce::Point<float> (30.0f, 0.0f));
    window.dragTo (end);
    window.release (end);

    const int index = processor.positionParam->getParameterIndex();
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front().kind, 'b');
    EXPECT_EQ (log.events.back().kind, 'e');
    for (size_t i = 1; i + 1 < log.events.size(); ++i)
        EXPECT_EQ (log.events[i].kind, 'v');
    for (const auto& e : log.events)
        EXPECT_EQ (e.index, index);

    const auto value = get<Readout> ("Filter Position Slider").getValue();
    EXPECT_GT (value, 0.8);
    EXPECT_NEAR (processor.positionParam->get(), value, 1e-6);
    // The read-out shows the dragged value while the mouse is over it.
    EXPECT_EQ (get<juce::Label> ("Filter Position Label").getText(), juce::String (value, 2, false));

    // Leaving restores Filter Position's empty caption.
    window.moveOutside();
    EXPECT_EQ (get<juce::Label> ("Filter Position Label").getText(), "");
}

TEST_F (EditorWindowTest, DoubleClickReturnsAKnobToItsDefaultAndWritesIt)
{
    auto& mix = get<Readout> ("Mix Slider");
    // The host first sets 0.2, so the double click to the 1.0 default is a real change that
    // reaches the parameter.
    hostSet (processor.mixParam, 0.2f);
    pump();
    ASSERT_NEAR (mix.getValue(), 0.2, 1e-6);

    // Moving in first gives the slider an enter, so the readout is active and shows the reset
    // value.
    window.moveTo (centreOf ("Mix Slider"));
    window.doubleClick (centreOf ("Mix Slider"));
    EXPECT_DOUBLE_EQ (mix.getValue(), 1.0);
    EXPECT_FLOAT_EQ (processor.mixParam->get(), 1.0f);
    EXPECT_EQ (get<juce::Label> ("Mix Label").getText(), "1.00");
    window.moveOutside();
    EXPECT_EQ (get<juce::Label> ("Mix Label").getText(), "Mix");
}

TEST_F (EditorWindowTest, ButtonsFlipTheirParameterAndShowItAfterTheRefresh)
{
    struct Case
    {
        const char* button;
        juce::AudioParameterBool* parameter;
    };

    // Each button is flipped twice, so it ends where it started. Each click writes its parameter
    // at once, but the button's toggle follows only after a refresh, and the log must hold exactly
    // one 'v' with no gesture.
    pump();
    for (const auto& c : { Case { "Mod Mode Button", processor.modModeParam },
                           Case { "MOD 1 Tempo Sync Button", processor.mod1TempoSyncParam },
                           Case { "MOD 1 Invert Button", processor.mod1InvertParam } })
    {
        SCOPED_TRACE (c.button);
        auto& button = get<juce::TextButton> (c.button);

        for (int round = 0; round < 2; ++round)
        {
            const bool before = c.parameter->get();
            ASSERT_EQ (button.getToggleState(), before);
            log.events.clear();

            window.click (centreOf (c.button));
            EXPECT_EQ (c.parameter->get(), ! before);
            EXPECT_EQ (button.getToggleState(), before) << "the click itself doesn't toggle";

            pump();
            EXPECT_EQ (button.getToggleState(), ! before);
            ASSERT_EQ (log.events.size(), 1u) << "one value change, no gesture";
            EXPECT_EQ (log.events[0].kind, 'v');
        }
    }

    // Mode text and tempo-sync swap follow the refreshed toggle states.
    auto& mode = get<juce::TextButton> ("Mod Mode Button");
    // After both rounds mode is back to its starting value, which shows as "FREQ". The click sets
    // it false, and the text changes to "BLEND" only at the next refresh.
    EXPECT_EQ (mode.getButtonText(), "FREQ");
    window.click (centreOf ("Mod Mode Button"));
    EXPECT_FALSE (processor.modModeParam->get());
    EXPECT_EQ (mode.getButtonText(), "FREQ");
    pump();
    EXPECT_EQ (mode.getButtonText(), "BLEND");

    // Turning sync on by mouse swaps the free rate for the tempo pair once the refresh runs.
    window.click (centreOf ("MOD 1 Tempo Sync Button"));
    pump();
    EXPECT_TRUE (get<juce::Slider> ("MOD 1 Tempo Denom Slider").isVisible());
    EXPECT_FALSE (get<Readout> ("MOD 1 Freq Slider").isVisible());
}

TEST_F (EditorWindowTest, TooltipLineShowsTheHoveredControlsTooltip)
{
    // No pump is needed: hovering a child updates the line straight away. Children with an empty
    // tooltip, such as the Mix Label and the wave view, bring back the default text.
    auto& line = get<juce::Label> ("Tooltip Label");
    const auto defaultText = line.getText();

    window.moveTo (centreOf ("Vowel 1 Combo Box"));
    EXPECT_EQ (line.getText(), "Vowel to apply in the left position");
    window.moveTo (centreOf ("Output Gain Slider"));
    EXPECT_EQ (line.getText(), "Output gain");
    window.moveTo (centreOf ("Mix Label"));
    EXPECT_EQ (line.getText(), defaultText);
    window.moveTo (centreOf ("MOD 1 Invert Button"));
    EXPECT_EQ (line.getText(), "Inverts the LFO output");
    window.moveTo (centreOf ("MOD1 Wave View"));
    EXPECT_EQ (line.getText(), defaultText);
}

TEST_F (EditorTest, TimerHandsTheModulationToThePositionSlider)
{
    // Some modulation: a loud input through the envelope follower.
    editor.reset();
    hostSet (processor.env1AmountParam, 0.4f);
    hostSet (processor.env1AttackParam, 1.0f);
    pump();
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, (i % 2 == 0) ? 0.3f : -0.3f);
        processor.processBlock (buffer, midi);
    }
    const auto modulation = processor.getModulationOutput();
    ASSERT_GT (std::abs (modulation), 0.01);

    editor = std::make_unique<Editor> (processor);
    auto& slider = get<Readout> ("Filter Position Slider");
    // The bar is looked for on the row two pixels above the bottom of the slider's track area.
    const auto layout = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds;
    const auto barRow = layout.getBottom() - 2;
    // A positive modulation is drawn in one colour and a negative one in another.
    const auto barColour = modulation > 0 ? juce::Colour (0xffffcc00) : juce::Colour (0xffff5032);

    // Before the first tick the look-and-feel holds no modulation.
    EXPECT_EQ (countInRow (slider.createComponentSnapshot (slider.getLocalBounds()), barRow, barColour), 0);

    // 120 ms lets the editor's timer tick at least once and hand the modulation to the
    // look-and-feel.
    pump (120);
    const auto thumbX = (int) slider.getPositionOfValue (slider.getValue());
    // The bar runs from the thumb across modulation times the track width, and is cut off at the
    // slider's edge. For example, with a 160 px track and modulation 0.25 the bar is 40 px; with
    // the thumb at 150 of a 184 px slider only 34 px are visible.
    const auto length = (int) (layout.getWidth() * modulation);
    const auto visible = modulation > 0 ? juce::jmin (length, slider.getWidth() - thumbX)
                                        : juce::jmin (-length, thumbX);
    EXPECT_EQ (countInRow (slider.createComponentSnapshot (slider.getLocalBounds()), barRow, barColour), visible);
}

TEST_F (EditorTest, OpeningAndClosingLeavesOnlyTheProcessorListeningAndResetsTheDefaultLook)
{
    // While an editor lives it is expected to install its own look as the global default, and to
    // restore the framework's look when it is destroyed.
    editor.reset();
    auto* frameworkDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (dynamic_cast<QuillfenLookAndFeel*> (frameworkDefault), nullptr);

    for (int i = 0; i < 4; ++i)
    {
        {
            Editor e (processor);
            EXPECT_NE (dynamic_cast<QuillfenLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
            hostSet (processor.mixParam, 0.1f * (float) i); // pending when the editor goes
        }
        EXPECT_EQ (dynamic_cast<QuillfenLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        pump (20); // a dangling registration would call into a destroyed editor here
    }

    // Two at once: the later one is the default; closing it resets the default
    // although the first is still open.
    auto first = std::make_unique<Editor> (processor);
    auto* firstDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto second = std::make_unique<Editor> (processor);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), firstDefault);
    second.reset();
    EXPECT_EQ (dynamic_cast<QuillfenLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // The one still open keeps following the parameters.
    hostSet (processor.airParam, 0.9f);
    pump();
    // The remaining editor must still follow parameters although the global default look is gone.
    EXPECT_NEAR (child<Readout> (*first, "Air Slider").getValue(), 0.9, 1e-6);
    first.reset();

    // With no editor left, host writes must still work and pump must still report delivery.
    hostSet (processor.airParam, 0.1f);
    pump();
    EXPECT_NEAR (processor.airParam->get(), 0.1f, 1e-6);
}

TEST_F (EditorWindowTest, ClosingWhileHoveringWritesNothingDuringTeardown)
{
    // The readout is active when the editor is destroyed. The pump and the final move then deliver
    // events after it has gone, and the test passes if teardown and TearDown complete.
    window.moveTo (centreOf ("Mix Slider"));
    EXPECT_EQ (get<juce::Label> ("Mix Label").getText(), "1.00");
    window.removeChildComponent (editor.get());
    editor.reset();
    pump (20);
    window.moveOutside();
}

TEST_F (EditorTest, PaintsTheBackgroundAndSavesASnapshot)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (image.getWidth(), 425);
    ASSERT_EQ (image.getHeight(), 475);

    // Orange strip on the left, gold on the right, dark panel between.
    const auto left = image.getPixelAt (30, 240);
    EXPECT_GT (left.getRed(), left.getBlue() + 60);
    const auto right = image.getPixelAt (392, 240);
    EXPECT_GT (right.getGreen(), right.getBlue() + 60);
    const auto panel = image.getPixelAt (50, 240);
    // The panel must be an even grey near 51 on every channel.
    EXPECT_NEAR (panel.getRed(), 51, 2);
    EXPECT_NEAR (panel.getGreen(), 51, 2);
    EXPECT_NEAR (panel.getBlue(), 51, 2);

    const juce::File file (QUILLFEN_EDITOR_SNAPSHOT);
    // juce::FileOutputStream appends to an existing file, so the old snapshot is deleted first;
    // otherwise the new PNG would land after the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

namespace
{
// What the host heard, one letter per event ('b'egin, 'v'alue, 'e'nd); an
// event on any other parameter shows as '?'.
std::string eventsOn (const HostLog& log, const juce::AudioProcessorParameter& parameter)
{
    // For example, begin, value and end on the parameter give "bve"; a value on another parameter
    // in the middle gives "b?ve".
    std::string kinds;
    for (const auto& e : log.events)
        kinds += e.index == parameter.getParameterIndex() ? e.kind : '?';
    return kinds;
}

// Reads any ranged parameter in its plain units, whatever its concrete type.
float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}
} // namespace

// Each knob is first moved by the host to 73% of its range, then an Alt click must return it to
// its default in one gesture. For example, Mix goes from 0.73 to 1.0 and logs "bve".
TEST_F (EditorWindowTest, AltClickReturnsEachKnobToItsDefaultInOneGesture)
{
    for (const auto& row : readoutTable)
    {
        SCOPED_TRACE (row.slider);
        auto& slider = get<Readout> (row.slider);
        auto* parameter = parameterOf (processor, row.slider);
        ASSERT_NE (parameter, nullptr);

        const auto away = row.minimum + 0.73 * (row.maximum - row.minimum);
        hostSet (parameter, (float) away);
        pump (30);
        ASSERT_NEAR (slider.getValue(), away, 0.006);
        log.events.clear();

        const auto centre = centreOf (row.slider);
        window.moveTo (centre);
        window.clickWithKeys (centre, juce::ModifierKeys::altModifier);

        EXPECT_DOUBLE_EQ (slider.getValue(), row.doubleClickValue);
        // The looser 1e-3 tolerance absorbs the float round trip through 0..1 on ranges as wide as
        // 0.1..10000.
        EXPECT_NEAR (plainValue (*parameter), row.doubleClickValue, 1e-3);
        EXPECT_EQ (eventsOn (log, *parameter), "bve");
        window.moveOutside();
    }

    // Without Alt a click on a knob doesn't reset it.
    auto& mix = get<Readout> ("Mix Slider");
    hostSet (processor.mixParam, 0.25f);
    pump (30);
    window.moveTo (centreOf ("Mix Slider"));
    window.click (centreOf ("Mix Slider"));
    EXPECT_NEAR (mix.getValue(), 0.25, 1e-6);
    EXPECT_NEAR (processor.mixParam->get(), 0.25f, 1e-6);
}

class TempoButtonsTest : public EditorWindowTest
{
protected:
    // Sync is turned on so the tempo sliders are visible and clickable, and the log is cleared of
    // that write.
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        hostSet (processor.mod1TempoSyncParam, 1.0f);
        pump();
        log.events.clear();
    }

    // The "+" or "-" of a tempo slider, in window coordinates.
    juce::Point<float> button (const juce::String& slider, const juce::String& sign)
    {
        auto& s = get<juce::Slider> (slider);
        for (auto* c : s.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getButtonText() == sign)
                return (s.getPosition() + b->getBounds().getCentre()).toFloat();

        ADD_FAILURE() << "no " << sign << " button on " << slider;
        return {};
    }

    void clickOn (juce::Point<float> p, juce::ModifierKeys keys = {})
    {
        window.moveTo (p);
        window.clickWithKeys (p, keys);
        // Apart in time, so that no two clicks pair into a double click.
        window.moveOutside();
        pump (10);
    }
};

TEST_F (TempoButtonsTest, EachClickStepsItsParameterByOneInsideAGesture)
{
    struct Case
    {
        const char* slider;
        juce::AudioParameterInt* parameter;
        int maximum;
    };

    for (const auto& c : { Case { "MOD 1 Tempo Numer Slider", processor.mod1TempoNumeratorParam, 4 },
                           Case { "MOD 1 Tempo Denom Slider", processor.mod1TempoDenominatorParam, 32 } })
    {
        SCOPED_TRACE (c.slider);
        auto& slider = get<juce::Slider> (c.slider);
        const auto plus = button (c.slider, "+"), minus = button (c.slider, "-");

        // Each case starts at 2. "+" gives 3 and "bve"; two "-" give 1 and "bvebve"; "-" at 1
        // gives "be"; Alt with "+" gives 2 and "bve"; "+" at the maximum gives "be".
        hostSet (c.parameter, 2.0f);
        pump (30);
        log.events.clear();

        clickOn (plus);
        EXPECT_DOUBLE_EQ (slider.getValue(), 3.0);
        EXPECT_EQ (c.parameter->get(), 3);
        EXPECT_EQ (eventsOn (log, *c.parameter), "bve");

        log.events.clear();
        clickOn (minus);
        clickOn (minus);
        EXPECT_EQ (c.parameter->get(), 1);
        EXPECT_EQ (eventsOn (log, *c.parameter), "bvebve");

        // At the bottom of the range: a gesture, but nothing written.
        log.events.clear();
        clickOn (minus);
        EXPECT_EQ (c.parameter->get(), 1);
        EXPECT_EQ (eventsOn (log, *c.parameter), "be");

        // Alt is no reset here: the tempo sliders have no default to return to.
        log.events.clear();
        clickOn (plus, juce::ModifierKeys::altModifier);
        EXPECT_EQ (c.parameter->get(), 2);
        EXPECT_EQ (eventsOn (log, *c.parameter), "bve");

        // At the top of the slider's range "+" writes nothing more.
        hostSet (c.parameter, (float) c.maximum);
        pump (30);
        log.events.clear();
        clickOn (plus);
        EXPECT_EQ (c.parameter->get(), c.maximum);
        EXPECT_EQ (eventsOn (log, *c.parameter), "be");
    }

    // A host value above the numerator slider's 4 shows as 4 and survives "+".
    hostSet (processor.mod1TempoNumeratorParam, 12.0f);
    pump (30);
    log.events.clear();
    clickOn (button ("MOD 1 Tempo Numer Slider", "+"));
    EXPECT_EQ (processor.mod1TempoNumeratorParam->get(), 12);
    EXPECT_EQ (eventsOn (log, *processor.mod1TempoNumeratorParam), "be");
}

TEST_F (TempoButtonsTest, DraggingUpOnTheButtonsIsOneGestureOfWholeSteps)
{
    auto& slider = get<juce::Slider> ("MOD 1 Tempo Denom Slider");
    auto* parameter = processor.mod1TempoDenominatorParam;
    hostSet (parameter, 4.0f);
    pump (30);
    log.events.clear();

    auto p = button ("MOD 1 Tempo Denom Slider", "+");
    window.moveTo (p);
    window.press (p);
    // Twelve 8 px steps move the pointer 96 px up. The test requires only that the value rose
    // above 4, stayed within 32 and stayed whole.
    for (int step = 0; step < 12; ++step)
    {
        p.y -= 8.0f;
        window.dragTo (p);
    }
    window.release (p);
    window.moveOutside();

    const auto kinds = eventsOn (log, *parameter);
    ASSERT_GE (kinds.size(), 3u);
    EXPECT_EQ (kinds.front(), 'b');
    EXPECT_EQ (kinds.back(), 'e');
    // The first character after 'b' that is not 'v' must be the last one, so for "bvvve" it is at
    // index 4, which is size minus one.
    EXPECT_EQ (kinds.find_first_not_of ('v', 1), kinds.size() - 1) << kinds;

    EXPECT_GT (slider.getValue(), 4.0);
    EXPECT_LE (slider.getValue(), 32.0);
    EXPECT_EQ (slider.getValue(), std::round (slider.getValue()));
    EXPECT_EQ (parameter->get(), (int) slider.getValue());

    // Dragging down again walks it back, no lower than 1.
    log.events.clear();
    p = button ("MOD 1 Tempo Denom Slider", "-");
    window.moveTo (p);
    window.press (p);
    // Forty 8 px steps move the pointer 320 px down, and the test expects this to bring the value
    // to the minimum of 1.
    for (int step = 0; step < 40; ++step)
    {
        p.y += 8.0f;
        window.dragTo (p);
    }
    window.release (p);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);
    EXPECT_EQ (parameter->get(), 1);
    EXPECT_EQ (eventsOn (log, *parameter).front(), 'b');
    EXPECT_EQ (eventsOn (log, *parameter).back(), 'e');
}
