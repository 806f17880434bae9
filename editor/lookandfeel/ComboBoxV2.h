#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::LookAndFeelMixins
{

// Combo box drawn as a thin downward chevron in the button area; the box's own label
// draws the text.
template <typename Base>
class ComboBoxV2 : public Base
{
public:
    ComboBoxV2() = default;
    ~ComboBoxV2() override = default;

    void drawComboBox (juce::Graphics& g, int /*width*/, int /*height*/, bool /*isButtonDown*/,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override
    {
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));

        const auto inset = buttonY / 4;
        const auto armTopY = (float) (buttonY + buttonH / 3);
        const juce::Point<float> tip ((float) (buttonX + buttonW / 2),
                                      (float) (buttonY + buttonH - buttonH / 3));

        juce::Path chevron;
        chevron.addLineSegment ({ { (float) (buttonX + inset), armTopY }, tip }, 0.5f);
        chevron.addLineSegment ({ { (float) (buttonX + buttonW - inset), armTopY }, tip }, 0.5f);
        g.strokePath (chevron, juce::PathStrokeType (1.0f));
    }
};

} // namespace CLCore::LookAndFeelMixins
