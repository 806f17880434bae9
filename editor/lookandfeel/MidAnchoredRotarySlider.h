#pragma once

#include "editor/lookandfeel/RotaryKnobDrawing.h"

namespace CLCore::LookAndFeelMixins
{

// Knob for bipolar values: the value arc starts at the top and grows clockwise above
// the middle of the range, counter-clockwise below it. The proportion is linear
// (the slider's skew is ignored).
template <typename Base>
class MidAnchoredRotarySlider : public Base
{
public:
    MidAnchoredRotarySlider() = default;
    ~MidAnchoredRotarySlider() override = default;

    void drawRotarySlider (juce::Graphics& g, int /*x*/, int /*y*/, int width, int height,
                           float /*sliderPosProportional*/, float /*rotaryStartAngle*/,
                           float /*rotaryEndAngle*/, juce::Slider& slider) override
    {
        const auto minimum = slider.getMinimum();
        const auto p = (slider.getValue() - minimum) / (slider.getMaximum() - minimum);
        const auto valueAngle = (float) (3.141592653589793 + (p - 0.5) * 4.71238898038469);
        const auto top = (float) 3.141592653589793;

        if (p > 0.5)
            detail::drawKnobArcs (g, width, height, slider, top, valueAngle);
        else
            detail::drawKnobArcs (g, width, height, slider, valueAngle, top);
    }
};

} // namespace CLCore::LookAndFeelMixins
