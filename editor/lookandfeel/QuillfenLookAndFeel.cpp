/*
 * Implements the effect's look-and-feel. Every font resolves to one typeface, loaded from embedded
 * binary data at construction. Horizontal linear sliders are drawn as a split two-colour track, a
 * modulation bar on the second row from the bottom, and two half rings as the thumb. The colours
 * are highlightColour, kept by the core setter, and secondColour, set through setColours. Drawing
 * only reads modulationValue, so the owner must repaint after changing it. Group outlines draw a
 * caption near the centre between two lines that fade outward.
 */
#include "editor/lookandfeel/QuillfenLookAndFeel.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
// Loaded from the font bytes linked into the binary; each look-and-feel instance makes its own.
juce::Typeface::Ptr makeEmbeddedTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (BinaryData::MontserratRegular_ttf,
                                                    (size_t) BinaryData::MontserratRegular_ttfSize);
}

// Keeps the bar's pixel arithmetic far inside the int range; the component's clip
// cuts a bar this long at its edge anyway.
constexpr double maxBarLength = 1 << 24;
} // namespace

QuillfenLookAndFeel::QuillfenLookAndFeel()
    : embeddedFont (makeEmbeddedTypeface())
{
}

QuillfenLookAndFeel::~QuillfenLookAndFeel() = default;

// The requested font is ignored: whatever its name, any font resolved through this look-and-feel
// gets the embedded typeface.
juce::Typeface::Ptr QuillfenLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    return embeddedFont.getTypefacePtr();
}

void QuillfenLookAndFeel::setHighlightColour (juce::Colour colour)
{
    CoreLookAndFeel::setHighlightColour (colour);
    // Besides the core colour ids, combo-box text follows the highlight colour, so any later call
    // to this setter recolours it too.
    setColour (juce::ComboBox::textColourId, highlightColour);
}

void QuillfenLookAndFeel::setColours (juce::Colour highlight, juce::Colour second)
{
    // Goes through the virtual setter so the combo-box text is updated as well. secondColour has
    // no colour-table entry; only the slider drawing here reads it.
    setHighlightColour (highlight);
    secondColour = second;
}

void QuillfenLookAndFeel::setModulationValue (double value)
{
    // Only stored; the slider shows the new value at its next repaint, which the caller must
    // trigger.
    modulationValue = value;
}

void QuillfenLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The thumb is drawn last so its rings paint over whatever the background left beneath them.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void QuillfenLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float, float,
                                                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Vertical sliders get no track and no bar, only the thumb rings drawn by drawLinearSlider.
    if (! slider.isHorizontal())
        return;

    // Track: highlight left of the thumb, second colour right of it, a 10 px gap for the ring.
    const auto trackY = y + height / 2 - 1;

    // With x = 0 and sliderPos = 50, the left segment covers 0 to 45 and the right starts at 55, a
    // 10 px gap matching the ring's radius of 5. Within 5 px of the left end, leftWidth is not
    // positive and the segment is skipped.
    const auto leftWidth = (int) (sliderPos - 5.0f - (float) x);

    if (leftWidth > 0)
    {
        g.setColour (highlightColour);
        g.fillRect (x, trackY, leftWidth, 2);
    }

    const auto rightStart = (int) (sliderPos + 5.0f);
    // Negative when the thumb is within 5 px of the right end, and that segment is then skipped.
    const auto rightWidth = x + width - rightStart;

    if (rightWidth > 0)
    {
        g.setColour (secondColour);
        g.fillRect (rightStart, trackY, rightWidth, 2);
    }

    // Modulation bar on the second row from the bottom, from the thumb towards its sign.
    auto barProduct = (double) width * modulationValue;

    // A NaN draws no bar, and an infinity takes the longest bar of its sign, so the int cast below
    // never sees a non-finite value. For example, width 200 with value 0.25 gives a 50 px bar to
    // the right in secondColour; with -0.25 it gives 50 px to the left in highlightColour.
    if (! std::isfinite (barProduct))
        barProduct = std::isnan (barProduct) ? 0.0 : std::copysign (maxBarLength, barProduct);

    // Clamped to plus or minus 2^24, so adding sliderPos and converting to int stay in range.
    const auto barLength = (int) juce::jlimit (-maxBarLength, maxBarLength, barProduct);

    if (barLength < 0)
    {
        g.setColour (highlightColour);
        // A negative bar starts barLength px left of the thumb and runs back to it.
        g.fillRect ((int) ((float) barLength + sliderPos), y + height - 2, -barLength, 1);
    }
    else
    {
        g.setColour (secondColour);
        g.fillRect ((int) sliderPos, y + height - 2, barLength, 1);
    }
}

void QuillfenLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int, int, int height,
                                                 float sliderPos, float, float,
                                                 juce::Slider::SliderStyle, juce::Slider&)
{
    // Two half rings continuing the track's colours; centred on height / 2 whatever y is.
    const auto centreY = (float) (height / 2);
    const auto pi = juce::MathConstants<float>::pi;
    const juce::PathStrokeType stroke (1.5f);

    juce::Path half;
    g.setColour (highlightColour);
    // Angles run clockwise from twelve o'clock. Rotated by pi, the 0 to pi sweep becomes the left
    // half, matching the highlight track; the unrotated second arc is the right half.
    half.addCentredArc (sliderPos, centreY, 5.0f, 5.0f, pi, 0.0f, pi, true);
    g.strokePath (half, stroke);

    half.clear();
    g.setColour (secondColour);
    half.addCentredArc (sliderPos, centreY, 5.0f, 5.0f, 0.0f, 0.0f, pi, true);
    g.strokePath (half, stroke);
}

void QuillfenLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int w, int h, const juce::String& text,
                                                     const juce::Justification&, juce::GroupComponent& group)
{
    g.setColour (group.findColour (juce::GroupComponent::textColourId));

    juce::Font font;

    // The caption font takes the embedded typeface's name, and lineY below is derived from this
    // font's height.
    if (auto typeface = getTypefaceForFont (font))
        font.setTypefaceName (typeface->getName());

    g.setFont (font);

    // The caption always starts 12 px left of the centre, whatever justification is asked for.
    g.drawText (text, w / 2 - 12, 2, w, h, juce::Justification::topLeft, true);

    // The lines sit at half the caption height plus the text's 2 px offset: a 15 px font gives
    // lineY = 9.
    const auto lineY = (int) (font.getHeight() * 0.5f + 2.0f);
    const auto outline = group.findColour (juce::GroupComponent::outlineColourId);

    // A radial gradient, opaque at the centre and transparent w / 2 away, so both lines fade
    // toward the outer edges.
    g.setGradientFill (juce::ColourGradient (outline, (float) (w / 2), (float) lineY,
                                             outline.withAlpha ((juce::uint8) 0), 0.0f, (float) lineY,
                                             true));
    // Each line is w / 2 - 19 px long, leaving a 34 px gap around the centre for the caption. For
    // w = 200 the left line runs from 2 to 83 and the right from 117 to 198.
    g.fillRect (2, lineY, w / 2 - 19, 1);
    g.fillRect (w / 2 + 17, lineY, w / 2 - 19, 1);
}
