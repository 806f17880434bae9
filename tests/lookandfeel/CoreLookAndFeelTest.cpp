/*
 * Checks CoreLookAndFeel's colour table and drawing by painting controls into transparent images
 * and counting pixels. setTheme maps light, highlight and dark to pure green, red and blue, so
 * each pixel's hue shows which theme role drew it. expectSetterWritesExactly checks that each
 * setter changes its own ids and leaves the neighbouring ids unchanged. The later tests trace
 * exact geometry: outlines, insets, arrow areas, slider track and thumb, and tooltip borders.
 */
#include "DrawingHelpers.h"

#include <vector>

using namespace lnftest;
using CLCore::JUCEPlugin::CoreLookAndFeel;

namespace
{
// These three lists are the ids each setter should own, and the constructor defaults for them are
// checked below.
const std::vector<int> highlightIds { juce::ComboBox::arrowColourId,       juce::GroupComponent::textColourId,
                                      juce::Slider::rotarySliderFillColourId, juce::Slider::thumbColourId,
                                      juce::Slider::trackColourId,          juce::TextButton::buttonOnColourId,
                                      juce::TextButton::textColourOnId };
const std::vector<int> lightIds { juce::PopupMenu::backgroundColourId, juce::Slider::backgroundColourId,
                                  juce::Slider::rotarySliderOutlineColourId, juce::TextButton::buttonColourId,
                                  juce::TextButton::textColourOffId };
const std::vector<int> darkIds { juce::PopupMenu::highlightedBackgroundColourId };

// Every id a setter may touch, plus neighbours it must leave alone.
std::vector<int> watchedIds()
{
    std::vector<int> ids;
    for (const auto* list : { &highlightIds, &lightIds, &darkIds })
        ids.insert (ids.end(), list->begin(), list->end());

    // These are neighbouring ids that no setter may change.
    for (int id : { (int) juce::ComboBox::textColourId, (int) juce::ComboBox::backgroundColourId,
                    (int) juce::PopupMenu::textColourId, (int) juce::PopupMenu::highlightedTextColourId,
                    (int) juce::GroupComponent::outlineColourId, (int) juce::Slider::textBoxTextColourId,
                    (int) juce::Label::textColourId })
        ids.push_back (id);

    return ids;
}

bool contains (const std::vector<int>& ids, int id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}

// Snapshots every watched id on a fresh look-and-feel, applies the setter with a probe colour,
// then requires the expected ids to equal the probe and the rest to keep their snapshot. Both
// watchedIds() calls build the list in the same order, so before[i] lines up with ids[i].
template <typename LookAndFeel>
void expectSetterWritesExactly (const std::function<void (LookAndFeel&, juce::Colour)>& setter,
                                const std::vector<int>& expectedIds)
{
    LookAndFeel lf;
    const juce::Colour probe (0xff123456);

    std::vector<juce::Colour> before;
    for (auto id : watchedIds())
        before.push_back (lf.findColour (id));

    setter (lf, probe);

    const auto ids = watchedIds();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (contains (expectedIds, ids[i]))
            EXPECT_EQ (lf.findColour (ids[i]), probe) << "id 0x" << juce::String::toHexString (ids[i]);
        else
            EXPECT_EQ (lf.findColour (ids[i]), before[i]) << "id 0x" << juce::String::toHexString (ids[i]);
    }
}

// Light is green, highlight red and dark blue, so every test below can tell the roles apart by
// hue.
void setTheme (CoreLookAndFeel& lf)
{
    lf.setLightColour (green);
    lf.setHighlightColour (red);
    lf.setDarkColour (blue);
}
} // namespace

TEST (CoreLookAndFeelColours, ConstructorFillsTheThemeIds)
{
    CoreLookAndFeel lf;

    for (auto id : highlightIds)
        EXPECT_EQ (lf.findColour (id).getARGB(), 0xff22fcffu);
    for (auto id : lightIds)
        EXPECT_EQ (lf.findColour (id).getARGB(), 0xffc8c8c8u);
    for (auto id : darkIds)
        EXPECT_EQ (lf.findColour (id).getARGB(), 0xff6b6b6bu);
}

TEST (CoreLookAndFeelColours, EachSetterWritesItsIdsOnly)
{
    expectSetterWritesExactly<CoreLookAndFeel> ([] (auto& lf, auto c) { lf.setHighlightColour (c); }, highlightIds);
    expectSetterWritesExactly<CoreLookAndFeel> ([] (auto& lf, auto c) { lf.setLightColour (c); }, lightIds);
    expectSetterWritesExactly<CoreLookAndFeel> ([] (auto& lf, auto c) { lf.setDarkColour (c); }, darkIds);
}

TEST (CoreLookAndFeelColours, DrawingUsesTheStoredThemeNotLaterTableEdits)
{
    // A direct setColour changes the table only; the base class draws from its members.
    CoreLookAndFeel lf;
    setTheme (lf);
    // The table entry is set to blue, yet the outline still renders green from the stored light
    // colour.
    lf.setColour (juce::TextButton::buttonColourId, blue);

    juce::TextButton button;
    button.setBounds (0, 0, 54, 16);
    LookAndFeelScope scope (button, lf);

    // The half-pixel shift makes the 1 px outline cover whole pixels, so rows 2 and 14 hold
    // exactly green.
    const auto image = render (button, true);
    EXPECT_EQ (image.getPixelAt (27, 2), green);
    EXPECT_EQ (image.getPixelAt (27, 14), green);
    EXPECT_TRUE (rectIsEmpty (image, { 8, 4, 38, 9 })) << "the button is outlined, not filled";
    EXPECT_TRUE (rectIsEmpty (image, { 0, 0, 54, 1 }));
}

TEST (CoreLookAndFeelButtons, DisabledToggledButtonIsDrawnDark)
{
    EmbeddedFontScope fonts;
    CoreLookAndFeel lf;
    setTheme (lf);

    juce::TextButton button ("Mode");
    button.setBounds (0, 0, 64, 24);
    button.setButtonText ("Mode");
    button.setToggleState (true, juce::dontSendNotification);
    button.setEnabled (false);
    LookAndFeelScope scope (button, lf);

    const auto image = render (button);
    const auto all = image.getBounds();
    // More than 40 blue pixels and none red or green: a disabled, toggled button uses only the
    // dark colour.
    EXPECT_GT (countHue (image, all, blue), 40);
    EXPECT_EQ (countHue (image, all, red), 0);
    EXPECT_EQ (countHue (image, all, green), 0);

    button.setEnabled (true);
    const auto enabled = render (button);
    EXPECT_GT (countHue (enabled, all, red), 40) << "toggled and enabled: highlight";
    EXPECT_EQ (countHue (enabled, all, blue), 0);
}

TEST (CoreLookAndFeelButtons, TextColourAndInsetFollowTheWidth)
{
    EmbeddedFontScope fonts;
    CoreLookAndFeel lf;
    setTheme (lf);

    struct Case
    {
        int width;
        juce::Colour colour;
        int inset;
    };

    // Below 24 px the text uses the highlight colour with no inset; from 24 px it uses the light
    // colour. The 5 px inset starts only at 25, so width 24 pins the boundary between the two
    // rules.
    for (const auto& c : { Case { 23, red, 0 }, Case { 24, green, 0 }, Case { 25, green, 5 }, Case { 60, green, 5 } })
    {
        SCOPED_TRACE (c.width);
        const juce::String text ("MMMMMM");
        juce::TextButton button (text);
        button.setButtonText (text);
        button.setBounds (0, 0, c.width, 20);
        LookAndFeelScope scope (button, lf);

        const auto drawn = renderWith (c.width, 20, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); });
        const auto referenceFor = [&] (int inset)
        {
            return renderWith (c.width, 20, [&] (juce::Graphics& g)
            {
                g.setColour (c.colour);
                g.drawFittedText (text, inset, 0, c.width - 2 * inset, 20, juce::Justification::centred, 0, 0.0f);
            });
        };

        EXPECT_TRUE (sameImage (drawn, referenceFor (c.inset)));
        // Rendering with the other inset (5 - inset) must differ, or the first check would prove
        // nothing.
        EXPECT_FALSE (sameImage (drawn, referenceFor (5 - c.inset))) << "fixture cannot tell the insets apart";
        EXPECT_GT (countHue (drawn, drawn.getBounds(), c.colour), 5);
    }
}

TEST (CoreLookAndFeelComboBox, FillButtonAreaAndArrowsByState)
{
    CoreLookAndFeel lf;
    setTheme (lf);

    juce::ComboBox box;
    LookAndFeelScope scope (box, lf);
    box.setBounds (0, 0, 100, 24);

    // The first child's right edge marks where the arrow button area begins.
    const auto buttonX = box.getChildComponent (0)->getRight();
    const juce::Rectangle<int> buttonArea (buttonX, 0, 100 - buttonX, 24);
    ASSERT_GT (buttonArea.getWidth(), 10);

    const auto enabled = render (box);
    EXPECT_TRUE (rectIs (enabled, { 0, 0, buttonX, 24 }, green));
    // The pixel just inside the button area is dark, so the area is filled dark behind green
    // arrows.
    EXPECT_EQ (enabled.getPixelAt (buttonX + 1, 1), blue);
    EXPECT_GT (countHue (enabled, buttonArea, green), 10) << "arrows in the light colour";
    EXPECT_EQ (countHue (enabled, buttonArea, red), 0);

    // The two triangles leave the middle band between them dark.
    EXPECT_TRUE (rectIs (enabled, { buttonX, 11, buttonArea.getWidth(), 2 }, blue));

    box.setEnabled (false);
    const auto disabled = render (box);
    EXPECT_TRUE (rectIs (disabled, { 0, 0, buttonX, 24 }, green));
    EXPECT_TRUE (rectIs (disabled, buttonArea, blue)) << "no arrows when disabled";
}

TEST (CoreLookAndFeelSlider, HorizontalTrackAndThumb)
{
    CoreLookAndFeel lf;
    setTheme (lf);

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    LookAndFeelScope scope (slider, lf);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 184, 24);

    // Track (9, 12, 166, 2); thumb of radius 7 at (92, 12), dark with a highlight outline.
    const auto image = render (slider);
    EXPECT_TRUE (rectIs (image, { 9, 12, 70, 2 }, green));
    EXPECT_TRUE (rectIs (image, { 105, 12, 70, 2 }, green));
    EXPECT_TRUE (rectIsEmpty (image, { 0, 0, 184, 3 }));
    EXPECT_TRUE (rectIsEmpty (image, { 9, 14, 70, 10 }));
    EXPECT_TRUE (rectIsEmpty (image, { 175, 0, 9, 24 }));
    EXPECT_EQ (image.getPixelAt (92, 12), blue);
    EXPECT_GT (countHue (image, { 83, 3, 19, 19 }, red), 20);

    slider.setEnabled (false);
    const auto disabled = render (slider);
    // Disabled, the outline drops the red highlight entirely.
    EXPECT_EQ (countHue (disabled, disabled.getBounds(), red), 0) << "disabled thumb outline is light";
}

TEST (CoreLookAndFeelSlider, VerticalHasNoTrackAndBarHasNoThumb)
{
    CoreLookAndFeel lf;
    setTheme (lf);

    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    LookAndFeelScope verticalScope (vertical, lf);
    vertical.setRange (0.0, 1.0);
    vertical.setValue (0.5, juce::dontSendNotification);
    vertical.setBounds (0, 0, 24, 184);

    // No green means no track, and the blue at (12, 92) is the thumb centre for a value of 0.5
    // over a 184 px height.
    const auto v = render (vertical);
    EXPECT_EQ (countHue (v, v.getBounds(), green), 0);
    EXPECT_EQ (v.getPixelAt (12, 92), blue) << "thumb centred at x + width / 2";
    EXPECT_TRUE (rectIsEmpty (v, { 0, 0, 24, 83 }));
    EXPECT_TRUE (rectIsEmpty (v, { 0, 102, 24, 82 }));

    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    LookAndFeelScope barScope (bar, lf);
    bar.setBounds (0, 0, 184, 24);

    // Inside the frame that the framework draws around bars: only the track.
    const auto b = render (bar);
    const auto inside = b.getBounds().reduced (1);
    EXPECT_EQ (countHue (b, inside, blue), 0) << "no thumb";
    EXPECT_TRUE (rectIs (b, { 1, 12, 182, 2 }, green));
    // inside is 182 by 22, and exactly the two track rows of 182 px are painted.
    EXPECT_EQ (countPainted (b, inside), 2 * 182);
}

TEST (CoreLookAndFeelTooltip, LightBoxWithDarkText)
{
    EmbeddedFontScope fonts;
    CoreLookAndFeel lf;
    setTheme (lf);

    // The top 6 rows and left 3 columns are solid green, so the box is light. The text is counted
    // as blue, the dark colour.
    const auto image = renderWith (120, 30, [&] (juce::Graphics& g) { lf.drawTooltip (g, "Wave shape", 120, 30); });
    EXPECT_TRUE (rectIs (image, { 0, 0, 120, 6 }, green));
    EXPECT_TRUE (rectIs (image, { 0, 0, 3, 30 }, green));
    EXPECT_GT (countHue (image, image.getBounds(), blue), 10);
}
