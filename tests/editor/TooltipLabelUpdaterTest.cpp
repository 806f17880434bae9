/*
 * Checks that TooltipLabelUpdater writes a default line naming the plug-in format, platform and
 * architecture into a label as soon as start() is called. Attached to a window as a recursive
 * mouse listener, it then shows the tooltip of each control the mouse enters, including nested
 * ones, and restores the default on exit. Controls that are not tooltip clients leave the label
 * alone. Before start() or after stop(), mouse events change nothing. The window's moveTo and
 * moveOutside calls produce the mouse events the updater hears.
 */
#include <gtest/gtest.h>

#include "MouseDriver.h"
#include "editor/TooltipLabelUpdater.h"

using CLCore::JUCEPlugin::TooltipLabelUpdater;

namespace
{
#if JUCE_WINDOWS
// The platform word is picked at compile time, so any build that is neither Windows nor Mac
// expects "Linux".
constexpr const char* platform = "Win";
#elif JUCE_MAC
constexpr const char* platform = "Mac";
#else
constexpr const char* platform = "Linux";
#endif

#if defined(__aarch64__) || defined(_M_ARM64)
// Any target that is not ARM64 is expected to report x86_64.
constexpr const char* architecture = "arm64";
#else
constexpr const char* architecture = "x86_64";
#endif

// Parts are joined by single spaces, so expectedDefault ("VST3") on a Windows x86_64 build gives
// exactly the literal checked in the first test.
juce::String expectedDefault (const char* format)
{
    return juce::String ("Quillfen 2.3.0 ") + format + " " + platform + " " + architecture;
}

// A stand-in editor window: a knob with a tooltip, a caption label (a tooltip
// client with an empty tooltip), a group frame (not a tooltip client) holding
// a nested button with a tooltip, and the tooltip line along the bottom.
class TooltipLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mouse events need a native peer, and an assertion that fails here skips the test instead
        // of letting it fail obscurely.
        ASSERT_TRUE (window.hasPeer()) << "needs a display (run under xvfb-run)";

        knob.setTooltip ("Adds brightness using higher frequency formant filters");
        knob.setBounds (10, 10, 60, 60);
        caption.setText ("Air", juce::dontSendNotification);
        caption.setBounds (80, 10, 60, 20);
        group.setBounds (150, 10, 140, 100);
        nestedButton.setTooltip ("Syncs the LFO to the host tempo");
        nestedButton.setBounds (20, 30, 60, 30); // window (170..230, 40..70)
        group.addAndMakeVisible (nestedButton);
        tooltipLine.setBounds (0, 180, 300, 20);

        // Only the top-level components are added here; the nested button reaches the window
        // through the group.
        for (auto* c : std::initializer_list<juce::Component*> { &knob, &caption, &group, &tooltipLine })
            window.addAndMakeVisible (c);

        // Passing true also delivers events from every descendant, which is why the button inside
        // the group is heard.
        window.addMouseListener (&updater, true);
    }

    void TearDown() override { window.removeMouseListener (&updater); }

    juce::String line() const { return tooltipLine.getText(); }

    // Points are in window coordinates. onGroupFrame lies in the group but left of the nested
    // button's 170..230 span, and onBackground hits no child because the tooltip line starts at y
    // 180.
    const juce::Point<float> onKnob { 40.0f, 40.0f };
    const juce::Point<float> onCaption { 100.0f, 20.0f };
    const juce::Point<float> onGroupFrame { 160.0f, 100.0f };
    const juce::Point<float> onNestedButton { 200.0f, 55.0f };
    const juce::Point<float> onBackground { 100.0f, 150.0f };

    TooltipLabelUpdater updater;
    DesktopWindow window { { 10, 10, 300, 200 } };
    juce::Slider knob;
    juce::Label caption;
    juce::GroupComponent group { "LFO Group", "LFO" };
    juce::TextButton nestedButton { "Sync" };
    juce::Label tooltipLine;
};
} // namespace

TEST_F (TooltipLineTest, StartShowsTheDefaultTextAtOnce)
{
    // No mouse event has happened yet, so the default must come from start() itself.
    updater.start (&tooltipLine, juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (line(), expectedDefault ("VST3"));
#if JUCE_WINDOWS && (defined(__x86_64__) || defined(_M_X64))
    EXPECT_EQ (line(), "Quillfen 2.3.0 VST3 Win x86_64");
#endif
}

TEST (TooltipDefaultText, NamesTheWrapperOfTheProcessor)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        const char* name;
    };
    // Each wrapper type is paired with the word expected in the line, for example
    // wrapperType_AudioUnit with "AU".
    const Case cases[] = { { juce::AudioProcessor::wrapperType_Undefined, "Undefined" },
                           { juce::AudioProcessor::wrapperType_VST, "VST" },
                           { juce::AudioProcessor::wrapperType_VST3, "VST3" },
                           { juce::AudioProcessor::wrapperType_AudioUnit, "AU" },
                           { juce::AudioProcessor::wrapperType_AudioUnitv3, "AUv3" },
                           { juce::AudioProcessor::wrapperType_AAX, "AAX" },
                           { juce::AudioProcessor::wrapperType_Standalone, "Standalone" },
                           { juce::AudioProcessor::wrapperType_Unity, "Unity" } };

    for (const auto& c : cases)
    {
        // A fresh updater and label for each case keep one case's text from leaking into the next.
        TooltipLabelUpdater updater;
        juce::Label line;
        updater.start (&line, c.type);
        EXPECT_EQ (line.getText(), expectedDefault (c.name));
        // A stray space at the ends or a double space would show that one of the joined parts came
        // out empty.
        EXPECT_FALSE (line.getText().startsWith (" ") || line.getText().endsWith (" "));
        EXPECT_FALSE (line.getText().contains ("  "));
    }
}

TEST_F (TooltipLineTest, EnteringAControlShowsItsTooltipAndLeavingShowsTheDefault)
{
    updater.start (&tooltipLine, juce::AudioProcessor::wrapperType_VST3);
    const auto defaultText = line();

    window.moveTo (onKnob);
    EXPECT_EQ (line(), "Adds brightness using higher frequency formant filters");

    // Straight from one control to another: exit (default) then enter.
    window.moveTo (onNestedButton);
    EXPECT_EQ (line(), "Syncs the LFO to the host tempo") << "nested children are heard too";

    window.moveTo (onCaption); // a tooltip client with an empty tooltip
    EXPECT_EQ (line(), defaultText);

    window.moveTo (onKnob);
    window.moveOutside(); // leaving the whole window
    EXPECT_EQ (line(), defaultText);
}

TEST_F (TooltipLineTest, ComponentsWithoutTooltipsLeaveTheLineAsItIs)
{
    updater.start (&tooltipLine, juce::AudioProcessor::wrapperType_VST3);
    const auto defaultText = line();

    tooltipLine.setText ("sentinel", juce::dontSendNotification);
    // The window itself carries no tooltip, so entering it must keep the sentinel.
    window.moveTo (onBackground); // enters the window itself, coming from outside
    EXPECT_EQ (line(), "sentinel");

    window.moveTo (onKnob);
    tooltipLine.setText ("sentinel", juce::dontSendNotification);
    // The exit from the knob writes the default over the sentinel, and entering the frame, which
    // is not a tooltip client, leaves it there.
    window.moveTo (onGroupFrame); // exit from the knob, then enter the frame
    EXPECT_EQ (line(), defaultText);
}

TEST_F (TooltipLineTest, IgnoresEventsWhenNotStartedOrStopped)
{
    tooltipLine.setText ("untouched", juce::dontSendNotification);
    window.moveTo (onKnob);
    window.moveTo (onBackground);
    // Without a target label, the updater ignores every enter and exit.
    EXPECT_EQ (line(), "untouched");

    updater.start (&tooltipLine, juce::AudioProcessor::wrapperType_VST3);
    window.moveTo (onKnob);
    updater.stop();
    window.moveTo (onNestedButton);
    window.moveOutside();
    // After stop(), neither the exit from the knob nor the later moves touch the line, so the
    // knob's tooltip stays.
    EXPECT_EQ (line(), "Adds brightness using higher frequency formant filters");
}
