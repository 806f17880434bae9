#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::JUCEPlugin
{

// Flat base look-and-feel with three theme colours. Each setter keeps its colour in
// a member (read by this class's own drawing) and in the colour table under the
// framework ids that components and the mixin layers look up.
class CoreLookAndFeel : public juce::LookAndFeel_V2
{
public:
    CoreLookAndFeel();
    ~CoreLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    virtual void setHighlightColour (juce::Colour colour);
    virtual void setLightColour (juce::Colour colour);
    virtual void setDarkColour (juce::Colour colour);

protected:
    juce::Colour lightColour;
    juce::Colour darkColour;
    juce::Colour highlightColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoreLookAndFeel)
};

} // namespace CLCore::JUCEPlugin
