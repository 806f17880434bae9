/*
 * Renders JUCE widgets through the ButtonStack and MidAnchoredLookAndFeel look-and-feels into
 * images, then checks pixels, hues and fonts to pin down how rotary knobs, popup-menu items,
 * combo-box arrows and text buttons are drawn. Knob binds a slider to a look-and-feel for its
 * lifetime. onArc turns a knob angle into a pixel, so valueArcAt and trackAt can probe the drawing
 * at the arc and track radii, and noValueArc scans for anything painted beyond the track.
 * useThemeColours puts red, green and blue in the highlight, light and dark slots, so each hue
 * seen in an image points back to one slot.
 */
#include "DrawingHelpers.h"

#include <cmath>

using namespace lnftest;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// A 60 x 60 knob: centre (30, 30), value arc radius 28 (3 px wide), track radius 25.
struct Knob
{
    // The scope is built after the slider because members are initialised in declaration order, so
    // the look-and-feel is attached to a finished slider. No text box and 60 x 60 bounds give the
    // geometry that onArc and noValueArc assume.
    explicit Knob (juce::LookAndFeel& lf) : scope (slider, lf)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setBounds (0, 0, 60, 60);
    }

    // The range is set before the value, so the value is clamped against the new range rather than
    // the previous one. dontSendNotification keeps listeners out of it. Each call returns a fresh
    // image of the whole slider.
    juce::Image draw (double min, double max, double value)
    {
        slider.setRange (min, max);
        slider.setValue (value, juce::dontSendNotification);
        return render (slider);
    }

    juce::Slider slider;
    LookAndFeelScope scope;
};

// Angles as the knob measures them: 0 at six o'clock, growing clockwise.
juce::Point<int> onArc (double angle, double radius)
{
    // Image y grows downward. Angle 0 gives (30, 30 + r), the bottom, and pi / 2 gives (30 - r,
    // 30), the left, so growing angles run clockwise on screen. Example: angle pi at radius 28
    // gives (30, 2), the top.
    return { juce::roundToInt (30.0 - radius * std::sin (angle)), juce::roundToInt (30.0 + radius * std::cos (angle)) };
}

bool valueArcAt (const juce::Image& image, double angle)
{
    const auto p = onArc (angle, 28.0);
    // The alpha threshold of 200 accepts only solid value-arc pixels, not faint antialiased
    // fringes.
    return image.getPixelAt (p.x, p.y).getAlpha() > 200;
}

bool trackAt (const juce::Image& image, double angle)
{
    const auto p = onArc (angle, 25.0);
    // The track uses isPainted rather than an alpha threshold, so any coverage at radius 25
    // counts.
    return isPainted (image, p.x, p.y);
}

// Nothing is painted farther than the track from the centre.
testing::AssertionResult noValueArc (const juce::Image& image)
{
    // Distances are measured from each pixel's centre (x + 0.5). The limit 27 lies beyond the
    // track at 25 but inside the 3 px value arc around 28, so any arc pixel trips it. The first
    // offending pixel is named in the failure.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isPainted (image, x, y) && std::hypot (x + 0.5 - 30.0, y + 0.5 - 30.0) > 27.0)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") painted";
    return testing::AssertionSuccess();
}

// Works with any type that has these three setters, so both look-and-feels in this file can use
// it.
template <typename LookAndFeel>
void useThemeColours (LookAndFeel& lf)
{
    lf.setHighlightColour (red);
    lf.setLightColour (green);
    lf.setDarkColour (blue);
}
} // namespace

// The sweep runs from pi / 4 to 7 pi / 4, leaving a gap around six o'clock. At the minimum only
// the track shows. At 0.5 the value arc ends at pi, the top, so it appears at pi - 0.15 but not at
// pi + 0.15. At the maximum it fills the whole sweep.
TEST (RotarySliderV2, ArcsAtMinimumMiddleAndMaximum)
{
    ButtonStack lf;
    useThemeColours (lf);
    Knob knob (lf);

    const auto minimum = knob.draw (0.0, 1.0, 0.0);
    EXPECT_TRUE (noValueArc (minimum));
    // Points 0.1 inside each end of the sweep, plus three between them, must all lie on the track.
    for (double a : { pi / 4 + 0.1, pi / 2, pi, 3 * pi / 2, 7 * pi / 4 - 0.1 })
        EXPECT_TRUE (trackAt (minimum, a)) << a;
    EXPECT_FALSE (trackAt (minimum, 0.0)) << "gap at the bottom";
    EXPECT_FALSE (trackAt (minimum, pi / 4 - 0.15));

    const auto middle = knob.draw (0.0, 1.0, 0.5);
    EXPECT_TRUE (valueArcAt (middle, pi / 2));
    EXPECT_TRUE (valueArcAt (middle, pi - 0.15));
    EXPECT_FALSE (valueArcAt (middle, pi + 0.15));
    EXPECT_FALSE (valueArcAt (middle, 3 * pi / 2));

    const auto maximum = knob.draw (0.0, 1.0, 1.0);
    for (double a : { pi / 4 + 0.1, pi / 2, pi, 3 * pi / 2, 7 * pi / 4 - 0.1 })
        EXPECT_TRUE (valueArcAt (maximum, a)) << a;
    EXPECT_FALSE (valueArcAt (maximum, 0.0));
    EXPECT_FALSE (valueArcAt (maximum, pi / 4 - 0.15));
    EXPECT_FALSE (valueArcAt (maximum, 7 * pi / 4 + 0.15));

    // At the maximum, no pixel in the whole image has the light colour's hue, and more than 100
    // have the highlight's.
    const auto all = maximum.getBounds();
    EXPECT_EQ (countHue (maximum, all, green), 0);
    EXPECT_GT (countHue (maximum, all, red), 100);
}

// Setting the slider's own rotary angles leaves the image unchanged, so the drawing keeps its
// fixed sweep. With skew 0.6 the value 0.3 maps to another proportion. Drawing that proportion as
// a plain value under skew 1 gives the same image, which shows that the arc follows
// valueToProportionOfLength.
TEST (RotarySliderV2, IgnoresRotaryParametersAndUsesSkewedProportion)
{
    ButtonStack lf;
    useThemeColours (lf);
    Knob knob (lf);

    const auto plain = knob.draw (0.0, 1.0, 0.3);
    knob.slider.setRotaryParameters (0.0f, 1.0f, true);
    EXPECT_TRUE (sameImage (plain, knob.draw (0.0, 1.0, 0.3)));

    knob.slider.setSkewFactor (0.6);
    const auto skewed = knob.draw (0.0, 1.0, 0.3);
    const auto proportion = knob.slider.valueToProportionOfLength (0.3);
    // ASSERT stops the test here, because if the skew barely moved the proportion, the comparisons
    // below would prove nothing.
    ASSERT_GT (std::abs (proportion - 0.3), 0.05);

    // With skew 1 on a 0 to 1 range, value and proportion coincide, so drawing the proportion
    // reproduces the skewed knob.
    knob.slider.setSkewFactor (1.0);
    EXPECT_TRUE (sameImage (skewed, knob.draw (0.0, 1.0, proportion)));
    EXPECT_FALSE (sameImage (skewed, plain));
}

// A disabled knob at its maximum is drawn in the light slot's green and shows no highlight red.
TEST (RotarySliderV2, DisabledKnobUsesTheOutlineColour)
{
    ButtonStack lf;
    useThemeColours (lf);
    Knob knob (lf);
    knob.slider.setEnabled (false);

    const auto image = knob.draw (0.0, 1.0, 1.0);
    EXPECT_GT (countHue (image, image.getBounds(), green), 100);
    EXPECT_EQ (countHue (image, image.getBounds(), red), 0);

    // The colour comes from the slider, so a colour set on it wins over the look-and-feel.
    knob.slider.setColour (juce::Slider::rotarySliderOutlineColourId, blue);
    // After the slider gets its own rotarySliderOutlineColourId, blue takes green's place
    // completely.
    const auto own = knob.draw (0.0, 1.0, 1.0);
    EXPECT_GT (countHue (own, own.getBounds(), blue), 100);
    EXPECT_EQ (countHue (own, own.getBounds(), green), 0);
}

// The arc is anchored at the top (pi) for the middle of the range and grows towards the value. On
// -5 to 5, the value 0 draws nothing. 2.5 is proportion 0.75, so it ends at pi / 4 + 0.75 * 3 pi /
// 2 = 11 pi / 8.
TEST (MidAnchoredRotarySlider, ArcGrowsFromTheTop)
{
    MidAnchoredLookAndFeel lf;
    useThemeColours (lf);
    Knob knob (lf);

    EXPECT_TRUE (noValueArc (knob.draw (-5.0, 5.0, 0.0)));

    const auto quarter = knob.draw (-5.0, 5.0, 2.5); // pi to 11 pi / 8
    // pi + 3 pi / 16 is the midpoint of pi and 11 pi / 8.
    EXPECT_TRUE (valueArcAt (quarter, pi + 3 * pi / 16));
    EXPECT_TRUE (valueArcAt (quarter, 11 * pi / 8 - 0.1));
    EXPECT_FALSE (valueArcAt (quarter, pi - 0.15));
    EXPECT_FALSE (valueArcAt (quarter, 11 * pi / 8 + 0.15));

    // Negative values run the other way, from the start of the sweep up to the top.
    const auto minimum = knob.draw (-5.0, 5.0, -5.0); // pi / 4 to pi
    EXPECT_TRUE (valueArcAt (minimum, pi / 4 + 0.1));
    EXPECT_TRUE (valueArcAt (minimum, pi / 2));
    EXPECT_TRUE (valueArcAt (minimum, pi - 0.1));
    EXPECT_FALSE (valueArcAt (minimum, pi + 0.15));
    EXPECT_FALSE (valueArcAt (minimum, pi / 4 - 0.15));

    const auto maximum = knob.draw (-5.0, 5.0, 5.0); // pi to 7 pi / 4
    EXPECT_TRUE (valueArcAt (maximum, 3 * pi / 2));
    EXPECT_TRUE (valueArcAt (maximum, 7 * pi / 4 - 0.1));
    EXPECT_FALSE (valueArcAt (maximum, pi / 2));
    EXPECT_FALSE (valueArcAt (maximum, 7 * pi / 4 + 0.15));
}

// A 0.6 skew leaves the image identical, so this arc does not follow the skewed proportion the way
// the V2 knob does.
TEST (MidAnchoredRotarySlider, IgnoresSkew)
{
    MidAnchoredLookAndFeel lf;
    useThemeColours (lf);
    Knob knob (lf);

    const auto linear = knob.draw (0.0, 1.0, 0.8);
    knob.slider.setSkewFactor (0.6);
    EXPECT_TRUE (sameImage (linear, knob.draw (0.0, 1.0, 0.8)));
}

// Highlighted items fill red inside an empty first row, last row and last column, with blue text.
// A tick alone gives the same red at alpha 0x33 with green text. A plain item has no fill, and its
// green text starts after a 3 px empty strip. Neither disabling an item nor giving it a colour
// changes the image.
TEST (PopupMenuV2, FillAndTextColourByItemState)
{
    EmbeddedFontScope fonts;
    ButtonStack lf;
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, red);
    lf.setColour (juce::PopupMenu::highlightedTextColourId, blue);
    lf.setColour (juce::PopupMenu::textColourId, green);

    // The defaults leave the item enabled and without a colour of its own.
    const auto drawItem = [&] (bool highlighted, bool ticked, bool enabled = true, juce::Colour itemColour = {})
    {
        juce::PopupMenu::Item item ("Vowel");
        item.isTicked = ticked;
        item.isEnabled = enabled;
        item.colour = itemColour;
        return renderWith (100, 18, [&] (juce::Graphics& g)
        {
            lf.drawPopupMenuItemWithOptions (g, { 0, 0, 100, 18 }, highlighted, item, juce::PopupMenu::Options());
        });
    };

    // The area inside the 1 px border, where the text hues are counted.
    const juce::Rectangle<int> inner (1, 1, 98, 16);

    const auto highlighted = drawItem (true, false);
    EXPECT_EQ (highlighted.getPixelAt (1, 1), red);
    EXPECT_EQ (highlighted.getPixelAt (98, 16), red);
    EXPECT_TRUE (rectIsEmpty (highlighted, { 0, 0, 100, 1 }));
    EXPECT_TRUE (rectIsEmpty (highlighted, { 0, 17, 100, 1 }));
    EXPECT_TRUE (rectIsEmpty (highlighted, { 99, 0, 1, 18 }));
    EXPECT_GT (countHue (highlighted, inner, blue), 5);
    EXPECT_TRUE (sameImage (highlighted, drawItem (true, true))) << "highlight wins over tick";

    const auto ticked = drawItem (false, true);
    // Alpha 0x33 with the red hue means the ticked fill is the highlight background made faint,
    // not a different colour.
    EXPECT_EQ (ticked.getPixelAt (1, 1).getAlpha(), 0x33);
    EXPECT_TRUE (sameHue (ticked.getPixelAt (1, 1), red));
    EXPECT_GT (countHue (ticked, inner, green), 5);

    const auto plain = drawItem (false, false);
    EXPECT_TRUE (isEmpty (plain, 1, 1));
    EXPECT_TRUE (rectIsEmpty (plain, { 0, 0, 3, 18 })) << "text starts 3 px into the reduced area";
    EXPECT_GT (countHue (plain, inner, green), 5);

    EXPECT_TRUE (sameImage (plain, drawItem (false, false, false))) << "disabled items look enabled";
    EXPECT_TRUE (sameImage (plain, drawItem (false, false, true, juce::Colours::yellow))) << "item colour ignored";
}

// A separator leaves every pixel of its 100 x 10 item empty.
TEST (PopupMenuV2, SeparatorsDrawNothing)
{
    ButtonStack lf;
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;

    const auto image = renderWith (100, 10, [&] (juce::Graphics& g)
    {
        lf.drawPopupMenuItemWithOptions (g, { 0, 0, 100, 10 }, false, separator, juce::PopupMenu::Options());
    });
    EXPECT_TRUE (rectIsEmpty (image, image.getBounds()));
}

// The menu font is 14 px. The cases fit min (14, itemHeight / 1.3): 18 / 1.3 = 13.846154 and 13 /
// 1.3 = 10, while 19 and 40 both exceed 14 and stay at 14.
TEST (PopupMenuV2, FontShrinksToFitTheItem)
{
    ButtonStack lf;
    const auto font = lf.getPopupMenuFont();
    EXPECT_EQ (font.getTypefaceName(), "Courier New");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);

    struct Case
    {
        int itemHeight;
        float fontHeight;
    };

    for (const auto& c : { Case { 18, 13.846154f }, Case { 19, 14.0f }, Case { 40, 14.0f }, Case { 13, 10.0f } })
    {
        // The image is 40 tall in every case, so only the rectangle passed in sets the item
        // height. The Graphics keeps the last font the call set, so it can be inspected
        // afterwards.
        auto image = newImage (100, 40);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, 100, c.itemHeight }, false, true, false, false, false, "Item", {}, nullptr, nullptr);
        EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), c.fontHeight) << c.itemHeight;
        EXPECT_EQ (g.getCurrentFont().getTypefaceName(), "Courier New");
    }
}

// buttonX is where the first child component ends, and the chevron area runs from there to the
// right edge. Its tip is at that area's middle, a third of the height above the bottom: y = 24 - 8
// = 16. Nothing is drawn left of the area, above row 7 or below the tip. Only the arrow colour
// appears, never the highlight.
TEST (ComboBoxV2, ChevronInTheBoxArrowColourOnly)
{
    ButtonStack lf;
    lf.setHighlightColour (red);

    juce::ComboBox box;
    LookAndFeelScope scope (box, lf);
    box.setBounds (0, 0, 100, 24);
    box.setColour (juce::ComboBox::arrowColourId, blue);

    const auto buttonX = box.getChildComponent (0)->getRight();
    const auto buttonW = 100 - buttonX;
    const auto tip = juce::Point<int> (buttonX + buttonW / 2, 24 - 24 / 3);

    const auto image = render (box);
    EXPECT_TRUE (rectIsEmpty (image, { 0, 0, buttonX - 1, 24 })) << "no background fill";
    EXPECT_TRUE (rectIsEmpty (image, { 0, 0, 100, 24 / 3 - 1 }));
    EXPECT_TRUE (rectIsEmpty (image, { 0, tip.y + 2, 100, 24 }));
    // Four pixels above the tip lies the chevron's inside. It must be empty, while the tip and a
    // point a quarter of the way across at y 12 are painted.
    EXPECT_TRUE (isEmpty (image, tip.x, tip.y - 4)) << "open chevron, not a filled triangle";
    EXPECT_TRUE (isPainted (image, tip.x, tip.y));
    EXPECT_TRUE (isPainted (image, buttonX + buttonW / 4, 12));
    EXPECT_EQ (countHue (image, image.getBounds(), red), 0);
    EXPECT_GT (countHue (image, image.getBounds(), blue), 5);

    box.setEnabled (false);
    EXPECT_TRUE (sameImage (image, render (box))) << "a disabled box shows the same chevron";
}

// The outline colour comes from the button. Enabled and off, it is buttonColourId unchanged.
// Enabled and on, it is buttonOnColourId. Disabled, it is a darkened buttonColourId whatever the
// toggle state. The interior stays unfilled.
TEST (ButtonV2, OutlineColourFromTheButtonByState)
{
    ButtonStack lf;

    struct Case
    {
        juce::uint32 buttonColour;
        bool enabled;
        bool toggled;
        juce::uint32 expected;
    };

    for (const auto& c : { Case { 0xffffcc00, false, false, 0xff957700 },
                           Case { 0xffc8c8c8, false, false, 0xff757575 },
                           Case { 0xffffcc00, false, true, 0xff957700 },
                           Case { 0xffffcc00, true, false, 0xffffcc00 },
                           Case { 0xffffcc00, true, true, 0xffff5032 } })
    {
        // Labels each failure with its case, since all five share one test body.
        SCOPED_TRACE (juce::String::toHexString ((int) c.buttonColour) + (c.enabled ? " enabled" : " disabled")
                      + (c.toggled ? " on" : " off"));
        juce::TextButton button;
        LookAndFeelScope scope (button, lf);
        button.setBounds (0, 0, 54, 16);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (c.buttonColour));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff5032));
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        // Shifted by half a pixel so that the top edge covers row 2 completely.
        const auto image = render (button, true);
        // x 27 is the middle of the 54 px width, and rows 2 and 14 are where the top and bottom
        // edges fall.
        EXPECT_EQ (image.getPixelAt (27, 2).getARGB(), c.expected);
        EXPECT_EQ (image.getPixelAt (27, 14).getARGB(), c.expected);
        EXPECT_TRUE (rectIsEmpty (image, { 8, 4, 38, 9 }));
    }
}

// Enabled and off gives textColourOffId, enabled and on gives textColourOnId. Disabled and on
// gives the off colour darkened by 0.7, not the on colour.
TEST (ButtonV2, TextColourByStateAcrossTheWholeWidth)
{
    EmbeddedFontScope fonts;
    ButtonStack lf;

    struct Case
    {
        bool enabled;
        bool toggled;
        juce::Colour expected;
    };

    const auto darkGreen = green.darker (0.7f);
    // Pins the darkened value, so the hue check compares against a known colour.
    ASSERT_EQ (darkGreen.getGreen(), 149);

    for (const auto& c : { Case { true, false, green }, Case { true, true, red }, Case { false, true, darkGreen } })
    {
        // Twelve wide glyphs give the column check below a string long enough to show whether
        // anything insets the text.
        const juce::String text ("MMMMMMMMMMMM");
        juce::TextButton button (text);
        button.setButtonText (text);
        LookAndFeelScope scope (button, lf);
        button.setBounds (0, 0, 120, 24);
        button.setColour (juce::TextButton::textColourOffId, green);
        button.setColour (juce::TextButton::textColourOnId, red);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        const auto image = renderWith (120, 24, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); });
        const auto strong = countHue (image, image.getBounds(), c.expected);
        EXPECT_GT (strong, 20);
        // The other of the two set colours must be wholly absent. For the darkGreen case, that is
        // red.
        EXPECT_EQ (countHue (image, image.getBounds(), c.expected == red ? green : red), 0);

        // No side inset: the squeezed text reaches both ends of the button.
        const auto columns = paintedColumns (image);
        EXPECT_LT (columns.getStart(), 4);
        EXPECT_GT (columns.getEnd(), 116);
    }
}

// A 20 px button with a single "+" still draws in the off colour, with no on colour.
TEST (ButtonV2, NarrowButtonsKeepTheirTextColours)
{
    EmbeddedFontScope fonts;
    ButtonStack lf;
    juce::TextButton button ("+");
    button.setButtonText ("+");
    LookAndFeelScope scope (button, lf);
    button.setBounds (0, 0, 20, 20);
    button.setColour (juce::TextButton::textColourOffId, green);
    button.setColour (juce::TextButton::textColourOnId, red);

    const auto image = renderWith (20, 20, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); });
    EXPECT_GT (countHue (image, image.getBounds(), green), 2);
    EXPECT_EQ (countHue (image, image.getBounds(), red), 0);
}

// drawButtonText must pick its face through LookAndFeel's base getTypefaceForFont, not the
// override. The qualified call reads that base answer from a plain LookAndFeel_V2 without virtual
// dispatch. ASSERT_NE makes sure the override gives a different name, or the check would prove
// nothing. The font must also be 14 px and not bold.
TEST (ButtonV2, TextFontNameComesFromTheBaseTypefaceLookup)
{
    // QuillfenLookAndFeel answers every font with Montserrat; the button text must not ask it.
    QuillfenLookAndFeel lf;
    juce::LookAndFeel_V2 plain;
    const auto expectedName = plain.LookAndFeel::getTypefaceForFont (juce::Font())->getName();
    ASSERT_NE (expectedName, lf.getTypefaceForFont (juce::Font())->getName());

    juce::TextButton button ("Blend");
    button.setBounds (0, 0, 64, 24);
    // The text is drawn straight into a Graphics, so its current font can be read after the call.
    auto image = newImage (64, 24);
    juce::Graphics g (image);
    lf.drawButtonText (g, button, false, false);

    EXPECT_EQ (g.getCurrentFont().getTypefaceName(), expectedName);
    EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), 14.0f);
    EXPECT_FALSE (g.getCurrentFont().isBold());
}
