#pragma once

#include "editor/lookandfeel/RotaryKnobDrawing.h"

namespace CLCore::LookAndFeelMixins
{

// Knob with a fixed 270-degree span; the slider's own rotary parameters are ignored.
template <typename Base>
class RotarySliderV2 : public Base
{
public:
    RotarySliderV2() = default;
    ~RotarySliderV2() override = default;

    void drawRotarySlider (juce::Graphics& g, int /*x*/, int /*y*/, int width, int height,
                           float /*sliderPosProportional*/, float /*rotaryStartAngle*/,
                           float /*rotaryEndAngle*/, juce::Slider& slider) override
    {
        const auto proportion = slider.valueToProportionOfLength (slider.getValue());
        const auto valueAngle = 0.7853981633974483 + proportion * 4.71238898038469;

        detail::drawKnobArcs (g, width, height, slider, 0.7853982f, (float) valueAngle);
    }
};

} // namespace CLCore::LookAndFeelMixins
