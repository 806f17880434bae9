/*
 * Declares the effect's look-and-feel, built by stacking template layers over CoreLookAndFeel:
 * RotarySliderV2 wraps the core, then PopupMenuV2, ComboBoxV2 and ButtonV2 follow in turn. Where
 * two layers override the same virtual method, the outer one is used, and this class's own
 * overrides come last. It adds linear-slider, group-outline and typeface drawing, plus state for a
 * second track colour and the live modulation value.
 */
#pragma once

#include "editor/lookandfeel/ButtonV2.h"
#include "editor/lookandfeel/ComboBoxV2.h"
#include "editor/lookandfeel/CoreLookAndFeel.h"
#include "editor/lookandfeel/PopupMenuV2.h"
#include "editor/lookandfeel/RotarySliderV2.h"

// The effect's look-and-feel: a two-colour linear slider with a ring thumb and the
// live modulation drawn under it, a caption between two fading lines for groups, and
// the embedded Montserrat typeface for every font.
class QuillfenLookAndFeel
    : public CLCore::LookAndFeelMixins::ButtonV2<
          CLCore::LookAndFeelMixins::ComboBoxV2<
              CLCore::LookAndFeelMixins::PopupMenuV2<
                  CLCore::LookAndFeelMixins::RotarySliderV2<CLCore::JUCEPlugin::CoreLookAndFeel>>>>
{
public:
    QuillfenLookAndFeel();
    ~QuillfenLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    // Overridden so combo-box text keeps the highlight colour; setColours also calls it.
    void setHighlightColour (juce::Colour colour) override;

    // Sets both slider colours; only the highlight is written into the colour table.
    virtual void setColours (juce::Colour highlight, juce::Colour second);
    virtual void setModulationValue (double value);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;

    void drawGroupComponentOutline (juce::Graphics&, int w, int h, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;

protected:
    // Used right of the thumb, for the lower thumb half and for positive modulation bars until
    // setColours replaces it.
    juce::Colour secondColour { 0xffde2323 };
    // Signed and multiplied by the slider width to give the bar length in pixels, so 1.0 draws a
    // bar as wide as the slider.
    double modulationValue = 0.0;
    // Holds the typeface that every getTypefaceForFont call returns; it is set once, in the
    // constructor.
    juce::Font embeddedFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfenLookAndFeel)
};
