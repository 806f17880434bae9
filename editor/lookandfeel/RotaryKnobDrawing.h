#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::LookAndFeelMixins::detail
{

// The knob shared by the rotary layers: a thin track from 7:30 over the top to 4:30
// and a thicker value arc 3 px outside it, both in one colour chosen by the enabled
// state. Angles are measured from six o'clock (the arcs are rotated by pi).
inline void drawKnobArcs (juce::Graphics& g, int width, int height, juce::Slider& slider,
                          float valueFromRadians, float valueToRadians)
{
    const auto size = juce::jmin (juce::jmax (slider.getWidth() - 4, 0),
                                  juce::jmax (slider.getHeight() - 4, 0));
    const auto radius = size / 2;

    g.setColour (slider.findColour (slider.isEnabled() ? juce::Slider::rotarySliderFillColourId
                                                       : juce::Slider::rotarySliderOutlineColourId));

    const auto centreX = (float) (width / 2);
    const auto centreY = (float) (height / 2);
    const auto rotation = juce::MathConstants<float>::pi;

    juce::Path arc;
    arc.addCentredArc (centreX, centreY, (float) (radius - 3), (float) (radius - 3), rotation,
                       0.7853982f, 5.497787f, true);
    g.strokePath (arc, juce::PathStrokeType (0.7f));

    arc.clear();
    arc.addCentredArc (centreX, centreY, (float) radius, (float) radius, rotation,
                       valueFromRadians, valueToRadians, true);
    g.strokePath (arc, juce::PathStrokeType (3.0f));
}

} // namespace CLCore::LookAndFeelMixins::detail
