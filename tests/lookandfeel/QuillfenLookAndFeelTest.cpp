/*
 * Tests QuillfenLookAndFeel and QuillfenTempoButtonLookAndFeel by rendering sliders, group boxes
 * and buttons and checking exact pixels, colour slots and the embedded typeface. PositionSlider
 * builds a 184 x 24 horizontal slider at value 0.5. RecordingLookAndFeel records what the
 * framework passes to drawLinearSliderBackground, and the first test uses it to confirm the
 * coordinates every later slider check relies on. The modulation value and colours are set on the
 * look-and-feel before each render. Their effect shows as a track split at the thumb, a hollow
 * ring around the thumb and a one-row bar below it.
 */
#include "DrawingHelpers.h"

#include <BinaryData.h>

#include <limits>

using namespace lnftest;

namespace
{
// The name JUCE gives the embedded face: FreeType reports the family, Windows
// the full name.
#if JUCE_WINDOWS
constexpr const char* embeddedFaceName = "Montserrat Regular";
#else
// Both face-name tests compare against this one constant.
constexpr const char* embeddedFaceName = "Montserrat";
#endif

// The editor's position slider: 184 x 24, so the framework passes x 9, y 0, width 166,
// height 24; value 0.5 puts the thumb at 92.
struct PositionSlider
{
    // Members are initialised in declaration order, so the slider exists before the scope attaches
    // the look-and-feel. With range 0 to 1 and value 0.5, the thumb sits mid-way along the 166 px
    // area: 9 + 0.5 * 166 = 92.
    explicit PositionSlider (QuillfenLookAndFeel& lf, juce::Slider::SliderStyle style = juce::Slider::LinearHorizontal)
        : slider (style, juce::Slider::NoTextBox), scope (slider, lf)
    {
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setBounds (0, 0, 184, 24);
    }

    juce::Slider slider;
    LookAndFeelScope scope;
};

struct RecordingLookAndFeel : QuillfenLookAndFeel
{
    // Records the arguments, then draws as the base does, so the image stays the same.
    void drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float minPos, float maxPos, juce::Slider::SliderStyle style, juce::Slider& s) override
    {
        area = { x, y, width, height };
        position = sliderPos;
        QuillfenLookAndFeel::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minPos, maxPos, style, s);
    }

    juce::Rectangle<int> area;
    float position = 0.0f;
};
} // namespace

// Pins the geometry all later expectations derive from. If the framework's layout moves, this
// fails first and explains the rest.
TEST (QuillfenLinearSlider, FixtureGeometryFromTheFramework)
{
    RecordingLookAndFeel lf;
    PositionSlider position (lf);
    render (position.slider);
    EXPECT_EQ (lf.area, juce::Rectangle<int> (9, 0, 166, 24));
    EXPECT_FLOAT_EQ (lf.position, 92.0f);
}

// Each track part stops 6 px short of the thumb, leaving 86 to 97 for the ring. The bar starts at
// the thumb and is 0.25 * 166 = 41.5, so 41 px, in the second colour. At -0.25 it mirrors to 51 to
// 91 in the highlight.
TEST (QuillfenLinearSlider, TracksAndModulationBar)
{
    QuillfenLookAndFeel lf;
    lf.setColours (red, blue);
    PositionSlider position (lf);

    lf.setModulationValue (0.25);
    const auto positive = render (position.slider);

    // Track: highlight (9, 11, 78, 2), second colour (97, 11, 78, 2); the ring's edge
    // pixels at x 86 and 97 blend a colour over itself, so the interior is checked exactly.
    EXPECT_TRUE (rectIs (positive, { 9, 11, 77, 2 }, red));
    EXPECT_TRUE (rectIs (positive, { 98, 11, 77, 2 }, blue));
    // Nothing is drawn outside the drawing area's x 9 to 174, above row 6, or in the rows just
    // above and below the 2 px track.
    EXPECT_TRUE (rectIsEmpty (positive, { 0, 0, 9, 24 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 175, 0, 9, 24 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 9, 0, 166, 6 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 9, 10, 76, 1 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 9, 13, 76, 1 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 100, 10, 75, 1 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 100, 13, 75, 9 }));

    // Bar (92, 22, 41, 1) in the second colour; rows 21 and 23 stay empty.
    EXPECT_TRUE (rectIs (positive, { 92, 22, 41, 1 }, blue));
    EXPECT_TRUE (rectIsEmpty (positive, { 0, 22, 92, 1 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 133, 22, 51, 1 }));
    // Rows 18 to 21 and row 23 stay empty, so the bar is exactly row 22.
    EXPECT_TRUE (rectIsEmpty (positive, { 0, 18, 184, 4 }));
    EXPECT_TRUE (rectIsEmpty (positive, { 0, 23, 184, 1 }));

    lf.setModulationValue (-0.25);
    const auto negative = render (position.slider);
    EXPECT_TRUE (rectIs (negative, { 51, 22, 41, 1 }, red));
    EXPECT_TRUE (rectIsEmpty (negative, { 0, 22, 51, 1 }));
    EXPECT_TRUE (rectIsEmpty (negative, { 92, 22, 92, 1 }));
    EXPECT_TRUE (rectIs (negative, { 9, 11, 77, 2 }, red));
    EXPECT_TRUE (rectIs (negative, { 98, 11, 77, 2 }, blue));
}

// The ring is centred on the thumb at half the height, (92, 12). Its 5 x 5 middle stays hollow.
// Columns 85 to 91 hold only red and columns 93 to 99 only blue, matching the track colour on each
// side.
TEST (QuillfenLinearSlider, RingInTheGapInBothColours)
{
    QuillfenLookAndFeel lf;
    lf.setColours (red, blue);
    PositionSlider position (lf);
    const auto image = render (position.slider);

    // Radius 5 about (92, 12), 1.5 px wide, not filled.
    EXPECT_TRUE (isEmpty (image, 92, 12));
    EXPECT_TRUE (rectIsEmpty (image, { 90, 10, 5, 5 }));
    EXPECT_GT (countHue (image, { 85, 5, 7, 15 }, red), 3);
    EXPECT_EQ (countHue (image, { 85, 5, 7, 15 }, blue), 0);
    EXPECT_GT (countHue (image, { 93, 5, 7, 15 }, blue), 3);
    EXPECT_EQ (countHue (image, { 93, 5, 7, 15 }, red), 0);
    EXPECT_TRUE (rectIsEmpty (image, { 80, 0, 24, 6 }));
    EXPECT_TRUE (rectIsEmpty (image, { 80, 18, 24, 6 }));
}

// Zero, plus or minus 0.005 and NaN all leave rows 18 to 23 empty. For scale, 0.005 of 166 px is
// 0.83 px.
TEST (QuillfenLinearSlider, NoBarForSmallOrInvalidValues)
{
    QuillfenLookAndFeel lf;
    lf.setColours (red, blue);
    PositionSlider position (lf);

    for (double value : { 0.0, 0.005, -0.005, std::numeric_limits<double>::quiet_NaN() })
    {
        lf.setModulationValue (value);
        EXPECT_TRUE (rectIsEmpty (render (position.slider), { 0, 18, 184, 6 })) << value;
    }
}

// 100, 1e300 and infinity, and their negatives, stop the bar at the component's edges (0 and 184),
// not at the drawing area's 9 and 175.
TEST (QuillfenLinearSlider, HugeValuesStopAtTheComponentEdge)
{
    QuillfenLookAndFeel lf;
    lf.setColours (red, blue);
    PositionSlider position (lf);

    for (double value : { 100.0, 1.0e300, std::numeric_limits<double>::infinity() })
    {
        lf.setModulationValue (value);
        const auto image = render (position.slider);
        EXPECT_TRUE (rectIs (image, { 92, 22, 92, 1 }, blue)) << value;
        EXPECT_TRUE (rectIsEmpty (image, { 0, 22, 92, 1 })) << value;

        lf.setModulationValue (-value);
        const auto negative = render (position.slider);
        EXPECT_TRUE (rectIs (negative, { 0, 22, 92, 1 }, red)) << -value;
        EXPECT_TRUE (rectIsEmpty (negative, { 92, 22, 92, 1 })) << -value;
    }
}

// Value 0 puts the thumb at 9, so the right track starts 6 px on at 15 and runs 160 px to 174. The
// bar starts at 9. At value 1 the thumb is at 175: the left track runs 9 to 168, the right part
// would start at 181 and is dropped, and the bar keeps only 175 to 183.
TEST (QuillfenLinearSlider, ThumbNearTheEndsDropsThatTrackPart)
{
    QuillfenLookAndFeel lf;
    lf.setColours (red, blue);
    lf.setModulationValue (0.25);
    PositionSlider position (lf);

    position.slider.setValue (0.0, juce::dontSendNotification); // thumb at 9: no room on the left
    const auto left = render (position.slider);
    EXPECT_TRUE (rectIsEmpty (left, { 0, 11, 3, 2 })) << "the ring reaches x 3, the track does not";
    EXPECT_TRUE (rectIs (left, { 15, 11, 160, 2 }, blue));
    EXPECT_TRUE (rectIs (left, { 9, 22, 41, 1 }, blue));

    position.slider.setValue (1.0, juce::dontSendNotification); // thumb at 175: no room on the right
    const auto right = render (position.slider);
    EXPECT_TRUE (rectIs (right, { 9, 11, 160, 2 }, red));
    EXPECT_TRUE (rectIsEmpty (right, { 181, 11, 3, 2 }));
    EXPECT_TRUE (rectIs (right, { 175, 22, 9, 1 }, blue)) << "the bar is cut at the component edge";
}

TEST (QuillfenLinearSlider, VerticalStyleDrawsOnlyTheRing)
{
    QuillfenLookAndFeel lf;
    lf.setColours (red, blue);
    lf.setModulationValue (0.25);

    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    LookAndFeelScope scope (slider, lf);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setBounds (0, 0, 24, 184);

    // sliderPos is a y position here (92), but the ring still goes to (sliderPos, height / 2)
    // of the drawing area (9, 9, 6, 166): (92, 83), outside this narrow slider.
    const auto image = render (slider);
    EXPECT_EQ (countPainted (image, image.getBounds()), 0);

    // At 200 px wide, the point (92, 83) lies inside the slider, so the ring is the only thing
    // painted. Radius 5 plus half of its 1.5 px width keeps it within 86 to 98 and 77 to 89, with
    // a hollow centre.
    juce::Slider wide (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    LookAndFeelScope wideScope (wide, lf);
    wide.setRange (0.0, 1.0);
    wide.setValue (0.5, juce::dontSendNotification);
    wide.setBounds (0, 0, 200, 184);

    const auto ring = render (wide);
    const juce::Rectangle<int> ringArea (86, 77, 13, 13);
    EXPECT_GT (countPainted (ring, ringArea), 20);
    EXPECT_EQ (countPainted (ring, ring.getBounds()), countPainted (ring, ringArea));
    EXPECT_TRUE (isEmpty (ring, 92, 83));
}

// Without setColours, the track halves use the instance's built-in colours, pinned here as exact
// ARGB values.
TEST (QuillfenLinearSlider, FreshInstanceUsesTheDefaultSecondColour)
{
    QuillfenLookAndFeel lf;
    PositionSlider position (lf);
    const auto image = render (position.slider);
    EXPECT_TRUE (rectIs (image, { 98, 11, 77, 2 }, juce::Colour (0xffde2323)));
    EXPECT_TRUE (rectIs (image, { 9, 11, 77, 2 }, juce::Colour (0xff22fcff)));
}

// setHighlightColour also writes ComboBox::textColourId. The constructor runs only the base class
// setter, so a fresh instance keeps the framework's combo-box text colour. setColours passes its
// first argument through the virtual setter exactly once, so it reaches the combo-box text and the
// slider thumb, while buttonColourId keeps a value that is neither argument.
TEST (QuillfenColours, HighlightAlsoSetsTheComboBoxText)
{
    const juce::Colour frameworkDefault = juce::LookAndFeel_V2().findColour (juce::ComboBox::textColourId);

    QuillfenLookAndFeel lf;
    EXPECT_EQ (lf.findColour (juce::ComboBox::textColourId), frameworkDefault)
        << "construction runs only the base class setter";
    EXPECT_EQ (lf.findColour (juce::ComboBox::arrowColourId).getARGB(), 0xff22fcffu);

    lf.setHighlightColour (juce::Colour (0xffffcc00));
    EXPECT_EQ (lf.findColour (juce::ComboBox::textColourId).getARGB(), 0xffffcc00u);
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffffcc00u);

    QuillfenLookAndFeel other;
    other.setColours (juce::Colour (0xffff5032), juce::Colour (0xffffcc00));
    EXPECT_EQ (other.findColour (juce::ComboBox::textColourId).getARGB(), 0xffff5032u);
    EXPECT_EQ (other.findColour (juce::Slider::thumbColourId).getARGB(), 0xffff5032u);
    EXPECT_EQ (other.findColour (juce::TextButton::buttonColourId).getARGB(), 0xffc8c8c8u);

    // setColours goes through the virtual setter.
    struct Counting : QuillfenLookAndFeel
    {
        // Counts calls, then forwards, so the colours still land.
        void setHighlightColour (juce::Colour c) override { ++calls; QuillfenLookAndFeel::setHighlightColour (c); }
        int calls = 0;
    } counting;
    counting.setColours (red, blue);
    EXPECT_EQ (counting.calls, 1);
}

// The group draws no frame, only a caption at x 128, y 2 between two lines on row 9: 2 to 122 and
// 157 to 277, each fading towards its outer end. Left, right and centredTop justification all give
// the same image, so the caption's place does not follow the label position.
TEST (QuillfenGroup, CaptionBetweenTwoFadingLines)
{
    EmbeddedFontScope fonts;
    QuillfenLookAndFeel lf;

    juce::GroupComponent group ("Envelope Group", "Ab");
    LookAndFeelScope scope (group, lf);
    group.setBounds (0, 0, 280, 60);
    group.setColour (juce::GroupComponent::outlineColourId, blue);
    group.setColour (juce::GroupComponent::textColourId, red);

    const auto image = render (group);

    // Lines on row 9: x 2 to 122 and 157 to 277, alpha falling towards the edges.
    for (int x = 2; x <= 122; ++x)
        EXPECT_TRUE (isPainted (image, x, 9)) << x;
    for (int x = 157; x <= 277; ++x)
        EXPECT_TRUE (isPainted (image, x, 9)) << x;
    EXPECT_TRUE (rectIsEmpty (image, { 0, 9, 2, 1 }));
    EXPECT_TRUE (rectIsEmpty (image, { 123, 9, 5, 1 }));
    EXPECT_TRUE (rectIsEmpty (image, { 150, 9, 7, 1 })) << "the short caption ends before the right line";
    EXPECT_TRUE (rectIsEmpty (image, { 278, 9, 2, 1 }));
    EXPECT_TRUE (rectIsEmpty (image, { 0, 0, 128, 9 }));
    EXPECT_TRUE (rectIsEmpty (image, { 0, 10, 128, 50 }));
    EXPECT_TRUE (rectIsEmpty (image, { 0, 20, 280, 40 })) << "no frame around the body";

    EXPECT_GT (image.getPixelAt (122, 9).getAlpha(), image.getPixelAt (60, 9).getAlpha());
    EXPECT_GT (image.getPixelAt (60, 9).getAlpha(), image.getPixelAt (10, 9).getAlpha());
    EXPECT_GT (image.getPixelAt (157, 9).getAlpha(), image.getPixelAt (220, 9).getAlpha());
    EXPECT_GT (image.getPixelAt (220, 9).getAlpha(), image.getPixelAt (270, 9).getAlpha());
    // At x 122 the expected alpha is 255 * (1 - 17.5 / 140), about 223, within 6.
    EXPECT_NEAR (image.getPixelAt (122, 9).getAlpha(), 255.0 * (1.0 - 17.5 / 140.0), 6.0);
    EXPECT_TRUE (sameHue (image.getPixelAt (100, 9), blue));

    // The caption starts at x 128, y 2, in the text colour.
    EXPECT_GT (countHue (image, { 128, 2, 29, 16 }, red), 5);
    EXPECT_EQ (countHue (image, image.getBounds(), red), countHue (image, { 128, 2, 29, 16 }, red));
    // A bare draw with a transparent outline leaves only the caption, whose first painted column
    // must be exactly 128.
    EXPECT_EQ (paintedColumns (renderWith (280, 60, [&] (juce::Graphics& g)
                                           {
                                               juce::GroupComponent bare ("", "Ab");
                                               bare.setColour (juce::GroupComponent::outlineColourId, juce::Colours::transparentBlack);
                                               lf.drawGroupComponentOutline (g, 280, 60, "Ab", juce::Justification::centred, bare);
                                           }))
                  .getStart(),
              128 + 0) << "first caption pixel column";

    for (auto justification : { juce::Justification::left, juce::Justification::right, juce::Justification::centredTop })
    {
        group.setTextLabelPosition (justification);
        EXPECT_TRUE (sameImage (image, render (group)));
    }
}

// The embedded font data is pinned at 245708 bytes. Every font, whatever its name, size or style,
// resolves to the same typeface within one instance. The face has real glyph outlines and
// measurable width. A second instance builds its own, so the pointers differ.
TEST (QuillfenFont, EmbeddedTypefaceForEveryFont)
{
    EXPECT_EQ (BinaryData::MontserratRegular_ttfSize, 245708);

    QuillfenLookAndFeel lf;
    const auto plain = lf.getTypefaceForFont (juce::Font());
    const auto other = lf.getTypefaceForFont (juce::Font ("Courier New", 30.0f, juce::Font::bold | juce::Font::italic));
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain, other);
    EXPECT_EQ (plain->getName(), embeddedFaceName);

    // Made from the bytes: it has real outlines.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // One glyph for "M" with a non-empty outline shows the face was built from the font bytes.
    plain->getGlyphPositions ("M", glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 1);
    juce::Path outline;
    plain->getOutlineForGlyph (glyphs[0], outline);
    EXPECT_FALSE (outline.isEmpty());
    EXPECT_GT (juce::Font (plain).getStringWidthFloat ("Quillfen"), 10.0f);

    // Each instance makes its own typeface.
    QuillfenLookAndFeel second;
    EXPECT_NE (second.getTypefaceForFont (juce::Font()), plain);
}

TEST (QuillfenFont, DefaultLookAndFeelResolvesEveryFontToTheEmbeddedFace)
{
    EmbeddedFontScope fonts; // a QuillfenLookAndFeel as the process default, as the editor sets it
    // Default, named bold, and plain-with-style fonts all reach the embedded face through the
    // process default.
    for (const auto& font : { juce::Font(), juce::Font ("Courier New", 20.0f, juce::Font::bold),
                              juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular") })
        EXPECT_EQ (font.getTypefacePtr()->getName(), embeddedFaceName) << font.getTypefaceName();
}

// A tempo button draws its text in the off colour with nothing in the top four rows or the left
// four columns. Attaching plain QuillfenLookAndFeel to the same button fills the top rows, showing
// the fixture would have caught an outline.
TEST (QuillfenTempoButtons, TextWithoutOutline)
{
    EmbeddedFontScope fonts;
    QuillfenTempoButtonLookAndFeel lf;
    lf.setColours (red, blue);

    juce::TextButton button ("+");
    button.setButtonText ("+");
    LookAndFeelScope scope (button, lf);
    button.setBounds (0, 0, 30, 20);
    button.setColour (juce::TextButton::textColourOffId, green);

    const auto image = render (button, true);
    EXPECT_TRUE (rectIsEmpty (image, { 0, 0, 30, 4 })) << "no outline";
    EXPECT_TRUE (rectIsEmpty (image, { 0, 0, 4, 20 }));
    EXPECT_GT (countHue (image, image.getBounds(), green), 2);

    QuillfenLookAndFeel outlined;
    // Declared after the first scope, so it is destroyed before it.
    LookAndFeelScope outlinedScope (button, outlined);
    EXPECT_FALSE (rectIsEmpty (render (button, true), { 0, 0, 30, 4 })) << "fixture shows outlines elsewhere";
}
