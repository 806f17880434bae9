/*
 * Tests a slider that, once started with a label and a caption, writes its own value with two
 * fixed decimals into that label while the mouse is over it and puts the caption back when the
 * mouse leaves. Every test drives a real DesktopWindow through its peer, so enter, move, drag,
 * double-click and wheel events pass through JUCE's own mouse handling before the slider sees
 * them. The fixture builds a 0..10 slider starting at 5 with a double-click value of 2.5. Tests
 * call start before moving the mouse, then read the label after each event; stop leaves whatever
 * text the label holds at that moment.
 */
#include <gtest/gtest.h>

#include "MouseDriver.h"
#include "editor/LabelReadoutSlider.h"

using CLCore::JUCEPlugin::LabelReadoutSlider;

namespace
{
// Builds the text the readout is expected to show: two fixed decimals and no scientific notation
// (the third argument is false). Tests use it to compare against values a drag or wheel produced,
// whose exact numbers depend on pixel mapping.
juce::String twoDecimals (double v)
{
    return juce::String (v, 2, false);
}

// A window with a horizontal slider (0..10, starting at 5) above its caption
// label "Mix", both driven through the window's peer.
class ReadoutSliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Aborts the test when the window got no peer, because every mouse helper calls through
        // getPeer() and would otherwise dereference null.
        ASSERT_TRUE (window.hasPeer()) << "needs a display (run under xvfb-run)";

        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // An interval of zero leaves values unquantised, so drags and wheel steps can land on
        // arbitrary doubles for the formatting to handle.
        slider.setRange (0.0, 10.0, 0.0);
        slider.setValue (5.0, juce::dontSendNotification);
        // The double-click target, 2.5, differs from the starting 5, so the double-click test can
        // tell that the reset happened.
        slider.setDoubleClickReturnValue (true, 2.5);
        // The slider covers x 20..220 and y 20..50 in window coordinates, so left, middle and
        // right at y 35 all fall on it. The label sits at y 60..80, and outside at y 100 is below
        // both.
        slider.setBounds (20, 20, 200, 30);
        label.setText ("Mix", juce::dontSendNotification);
        label.setBounds (20, 60, 200, 20);
        window.addAndMakeVisible (slider);
        window.addAndMakeVisible (label);
    }

    juce::String labelText() const { return label.getText(); }

    const juce::Point<float> outside { 150.0f, 100.0f }; // window background, below the label
    // Left is 20 px into the slider and right is 20 px from its end. The tests expect a press at
    // left to give a value below 2 and a drag to right to give one above 8.
    const juce::Point<float> left { 40.0f, 35.0f };
    const juce::Point<float> middle { 120.0f, 35.0f };
    const juce::Point<float> right { 200.0f, 35.0f };

    // Declared before the slider and the label, so it is destroyed after them; its destructor then
    // sends its final move with neither child attached.
    DesktopWindow window { { 10, 10, 260, 120 } };
    LabelReadoutSlider<double> slider { "Mix Slider" };
    juce::Label label;
};
} // namespace

// Without start the slider behaves as a plain juce::Slider: the wheel and a drag both change the
// value, and the label keeps its caption throughout.
TEST_F (ReadoutSliderTest, IdleSliderWorksAsUsualAndLeavesTheLabelAlone)
{
    window.moveTo (middle);
    window.wheel (middle, 0.5f);
    const auto afterWheel = slider.getValue();
    // Only checks that the wheel changed the value at all; its direction and step size are left to
    // JUCE.
    EXPECT_NE (afterWheel, 5.0);

    window.press (left);
    window.dragTo (right);
    window.release (right);
    EXPECT_GT (slider.getValue(), 8.0);

    window.moveTo (outside);
    EXPECT_EQ (labelText(), "Mix");
}

TEST_F (ReadoutSliderTest, HoverShowsValueAndLeavingRestoresCaption)
{
    // The caption is passed separately from the label, so the slider can restore that text on exit
    // whatever the label shows by then.
    slider.start (&label, label.getText());
    EXPECT_EQ (labelText(), "Mix") << "start itself writes nothing";

    window.moveTo (middle); // enter
    EXPECT_EQ (labelText(), "5.00");

    slider.setValue (7.25, juce::dontSendNotification);
    EXPECT_EQ (labelText(), "5.00") << "changes not made by the mouse wait for the next mouse event";
    // A 3 px shift stays inside the slider, so it arrives as a move event, and that event brings
    // the readout up to 7.25.
    window.moveTo (middle + juce::Point<float> (3.0f, 0.0f)); // move
    EXPECT_EQ (labelText(), "7.25");

    window.moveTo (outside); // exit
    EXPECT_EQ (labelText(), "Mix");
}

TEST_F (ReadoutSliderTest, DragShowsTheValueAfterTheSliderHandledIt)
{
    slider.start (&label, "Mix");
    window.moveTo (middle);
    EXPECT_EQ (labelText(), "5.00");

    window.press (left); // the value jumps, but mouseDown isn't mirrored
    EXPECT_LT (slider.getValue(), 2.0);
    // The label still shows the value written on entry, not the value the press jumped to.
    EXPECT_EQ (labelText(), "5.00");

    window.dragTo (right);
    EXPECT_GT (slider.getValue(), 8.0);
    EXPECT_EQ (labelText(), twoDecimals (slider.getValue()));

    window.release (right);
    window.moveTo (outside);
    EXPECT_EQ (labelText(), "Mix");
}

TEST_F (ReadoutSliderTest, DoubleClickAndWheelShowTheNewValue)
{
    slider.start (&label, "Mix");

    window.moveTo (right);
    // doubleClick sends two press and release pairs 10 ms apart at one point, so JUCE counts a
    // double click and the slider returns to its 2.5 target.
    window.doubleClick (right);
    EXPECT_DOUBLE_EQ (slider.getValue(), 2.5);
    EXPECT_EQ (labelText(), "2.50");

    window.moveTo (middle);
    const auto before = slider.getValue();
    window.wheel (middle, 0.5f);
    EXPECT_NE (slider.getValue(), before);
    EXPECT_EQ (labelText(), twoDecimals (slider.getValue()));
}

TEST_F (ReadoutSliderTest, DisabledSliderStillMirrorsOnHover)
{
    slider.start (&label, "Mix");
    // The disabled slider ignores press, drag, double click and wheel, so its value stays at 5.
    // Hover and exit still reach the readout, which writes the value and later restores the
    // caption.
    slider.setEnabled (false);

    window.moveTo (middle);
    EXPECT_EQ (labelText(), "5.00");

    window.press (left);
    window.dragTo (right);
    window.release (right);
    window.doubleClick (right);
    window.wheel (right, 0.5f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 5.0);
    EXPECT_EQ (labelText(), "5.00");

    window.moveTo (outside);
    EXPECT_EQ (labelText(), "Mix");
}

TEST_F (ReadoutSliderTest, StopLeavesTheLabelAsItIs)
{
    slider.start (&label, "Mix");
    window.moveTo (middle);
    EXPECT_EQ (labelText(), "5.00");

    // Stopping while the label shows "5.00" means that none of the later value change, wheel or
    // exit touches the label, so it keeps the value text rather than the caption.
    slider.stop();
    slider.setValue (9.0, juce::dontSendNotification);
    window.moveTo (right);
    window.wheel (right, 0.5f);
    window.moveTo (outside);
    EXPECT_EQ (labelText(), "5.00");

    // A second start takes the new caption.
    slider.start (&label, "Dry/Wet");
    // After the wheel the value is whatever the wheel made from 9, so the expected text is derived
    // from getValue.
    window.moveTo (middle);
    EXPECT_EQ (labelText(), twoDecimals (slider.getValue()));
    window.moveTo (outside);
    EXPECT_EQ (labelText(), "Dry/Wet");
}

TEST_F (ReadoutSliderTest, FormatsTwoFixedDecimalsWithoutUnitOrExponent)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // 0.126 rounds to "0.13", 1e7 is printed in full rather than with an exponent, and 1e-9 shows
    // as "0.00".
    const Case cases[] = { { 0.5, "0.50" },   { 20.0, "20.00" },       { 360.0, "360.00" },
                           { -5.0, "-5.00" }, { 0.126, "0.13" },       { 1.0e7, "10000000.00" },
                           { 0.0, "0.00" },   { 1.0e-9, "0.00" } };

    // The range is widened to -10..1e8 so that every case value, including -5 and 1e7, fits
    // without setValue clamping it.
    slider.setRange (-10.0, 1.0e8, 0.0);
    slider.start (&label, "Mix");

    for (const auto& c : cases)
    {
        slider.setValue (c.value, juce::dontSendNotification);
        window.moveTo (middle);
        EXPECT_EQ (labelText(), c.text) << c.value;
        // Leaving after each case makes the next move to middle a fresh enter, which writes the
        // new value.
        window.moveTo (outside);
    }
}
