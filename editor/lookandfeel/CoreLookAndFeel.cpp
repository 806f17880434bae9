/*
 * Base look-and-feel built on three colours: highlight, light and dark. Each setter writes its
 * colour into a group of JUCE colour ids and also into a cached field. The custom drawing methods
 * read those cached fields directly, not the ids. As a result, calling setColour on one id changes
 * JUCE's default drawing but not these methods; only the three setters change both. Mixin layers
 * such as ButtonV2 and ComboBoxV2 may override the button and combo box drawing defined here.
 */
#include "editor/lookandfeel/CoreLookAndFeel.h"

namespace CLCore::JUCEPlugin
{

CoreLookAndFeel::CoreLookAndFeel()
{
    // Qualified calls: a derived override must not run on a half-built object.
    CoreLookAndFeel::setHighlightColour (juce::Colour (0xff22fcff));
    CoreLookAndFeel::setLightColour (juce::Colour (0xffc8c8c8));
    CoreLookAndFeel::setDarkColour (juce::Colour (0xff6b6b6b));
}

// One colour goes to seven ids and to the highlightColour field.
void CoreLookAndFeel::setHighlightColour (juce::Colour colour)
{
    setColour (juce::ComboBox::arrowColourId, colour);
    setColour (juce::GroupComponent::textColourId, colour);
    setColour (juce::Slider::rotarySliderFillColourId, colour);
    setColour (juce::Slider::thumbColourId, colour);
    setColour (juce::Slider::trackColourId, colour);
    setColour (juce::TextButton::buttonOnColourId, colour);
    setColour (juce::TextButton::textColourOnId, colour);
    highlightColour = colour;
}

// The light colour covers five ids and the lightColour field.
void CoreLookAndFeel::setLightColour (juce::Colour colour)
{
    setColour (juce::PopupMenu::backgroundColourId, colour);
    setColour (juce::Slider::backgroundColourId, colour);
    setColour (juce::Slider::rotarySliderOutlineColourId, colour);
    setColour (juce::TextButton::buttonColourId, colour);
    setColour (juce::TextButton::textColourOffId, colour);
    lightColour = colour;
}

// Only the highlighted popup-menu background takes the dark colour by id; every other use reads
// the darkColour field.
void CoreLookAndFeel::setDarkColour (juce::Colour colour)
{
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colour);
    darkColour = colour;
}

void CoreLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool, bool)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto cornerSize = (float) juce::jmin (juce::roundToInt ((float) width * 0.4f),
                                                juce::roundToInt ((float) height * 0.4f));

    // The disabled state is checked first, so it outranks the toggle state.
    if (! button.isEnabled())
        g.setColour (darkColour);
    else if (button.getToggleState())
        g.setColour (highlightColour);
    else
        g.setColour (lightColour);

    juce::Path outline;
    outline.addRoundedRectangle (2.0f, 2.0f, (float) (width - 4), (float) (height - 4),
                                 cornerSize, cornerSize, true, true, true, true);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void CoreLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    // Buttons narrower than 24 pixels get highlight text even when off. At exactly 24 pixels this
    // branch is false, so the text is light and, because the inset is then zero, has no margin.
    if (! button.isEnabled())
        g.setColour (darkColour);
    else if (button.getToggleState() || width < 24)
        g.setColour (highlightColour);
    else
        g.setColour (lightColour);

    // The 5-pixel side margin applies only above 24 pixels; for example, a 60-pixel button leaves
    // 50 pixels for text.
    const auto inset = width > 24 ? 5 : 0;
    g.drawFittedText (button.getButtonText(), inset, 0, width - 2 * inset, height,
                      juce::Justification::centred, 0, 0.0f);
}

void CoreLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool,
                                    int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The whole box is filled light first, then its button area is overpainted dark.
    g.fillAll (lightColour);
    g.setColour (darkColour);
    g.fillRect (buttonX, buttonY, buttonW, buttonH);

    // A disabled box keeps both fills but gets no arrows.
    if (! box.isEnabled())
        return;

    const auto bx = (float) buttonX;
    const auto by = (float) buttonY;
    const auto bw = (float) buttonW;
    const auto bh = (float) buttonH;

    // Apexes 0.3 of the height beyond the bases, as computed in single precision.
    const auto upperApex = 0.45f - 0.3f;
    const auto lowerApex = 0.55f + 0.3f;

    juce::Path arrows;
    // With by = 0 and bh = 20, the upper apex sits at 3 and its base at 9, while the lower base is
    // at 11 and its apex at 17, giving two opposed arrows with a gap between them.
    arrows.addTriangle (bx + bw * 0.5f, by + bh * upperApex,
                        bx + bw * 0.8f, by + bh * 0.45f,
                        bx + bw * 0.2f, by + bh * 0.45f);
    arrows.addTriangle (bx + bw * 0.5f, by + bh * lowerApex,
                        bx + bw * 0.8f, by + bh * 0.55f,
                        bx + bw * 0.2f, by + bh * 0.55f);

    // The arrows turn highlight while the popup is open.
    g.setColour (box.isPopupActive() ? highlightColour : lightColour);
    g.fillPath (arrows);
}

void CoreLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The background is drawn before the thumb so the thumb covers the track.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void CoreLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                  float, float, float,
                                                  juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.setColour (lightColour);

    // Only horizontal sliders get a track: a 2-pixel line at the vertical midpoint. Vertical
    // sliders show the thumb alone.
    if (slider.isHorizontal())
        g.fillRect (x, y + height / 2, width, 2);
}

void CoreLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPos, float, float,
                                             juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The radius is 2 pixels less than the thumb radius, so a radius of 8 draws a 12-pixel circle.
    const auto radius = (float) (getSliderThumbRadius (slider) - 2);
    const auto outlineColour = slider.isEnabled() ? highlightColour : lightColour;

    juce::Point<float> centre;

    // Other styles, such as rotary, draw no thumb here.
    if (style == juce::Slider::LinearHorizontal)
        centre = { sliderPos, (float) y + (float) height * 0.5f };
    else if (style == juce::Slider::LinearVertical)
        centre = { (float) x + (float) width * 0.5f, sliderPos };
    else
        return;

    juce::Path thumb;
    thumb.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);

    // The thumb is filled dark, then outlined with a 2-pixel stroke centred on its edge.
    g.setColour (darkColour);
    g.fillPath (thumb);
    g.setColour (outlineColour);
    g.strokePath (thumb, juce::PathStrokeType (2.0f));
}

void CoreLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (lightColour);
    g.fillRect (0, 0, width, height);

    g.setColour (darkColour);
    // The tooltip text is dark on a light fill and wraps to at most three lines.
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 3, 0.0f);
}

} // namespace CLCore::JUCEPlugin
