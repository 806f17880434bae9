/*
 * A mixin that layers outlined button drawing over any look-and-feel Base. Both overrides choose
 * their colour through stateColour, which reads the button's own colour ids. Because the ids are
 * read from the button rather than from fields of Base, per-button colours take effect. The
 * highlight and down flags are ignored, so hovering and pressing leave the look unchanged. Only an
 * outline is stroked, never a fill.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::LookAndFeelMixins
{

// Outlined buttons coloured from the button's own colour ids; disabled buttons use
// the off colours darkened.
template <typename Base>
class ButtonV2 : public Base
{
public:
    ButtonV2() = default;
    ~ButtonV2() override = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& /*backgroundColour*/,
                               bool /*shouldDrawButtonAsHighlighted*/, bool /*shouldDrawButtonAsDown*/) override
    {
        const auto width = button.getWidth();
        const auto height = button.getHeight();
        // The corner radius is 40% of the smaller side; for example, a 60×20 button gives min(24,
        // 8) = 8.
        const auto cornerSize = (float) juce::jmin (juce::roundToInt ((float) width * 0.4f),
                                                    juce::roundToInt ((float) height * 0.4f));

        g.setColour (stateColour (button, juce::TextButton::buttonOnColourId, juce::TextButton::buttonColourId));

        juce::Path outline;
        // The 2-pixel inset on each side keeps the 1-pixel stroke inside the component bounds.
        outline.addRoundedRectangle (2.0f, 2.0f, (float) (width - 4), (float) (height - 4),
                                     cornerSize, cornerSize, true, true, true, true);
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool /*shouldDrawButtonAsHighlighted*/, bool /*shouldDrawButtonAsDown*/) override
    {
        g.setColour (stateColour (button, juce::TextButton::textColourOnId, juce::TextButton::textColourOffId));

        // Bound statically: the face name comes from the framework's default sans-serif
        // typeface, not from a derived class's getTypefaceForFont.
        juce::Font font;

        if (auto typeface = this->juce::LookAndFeel::getTypefaceForFont (font))
            font.setTypefaceName (typeface->getName());

        g.setFont (font);
        g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                          juce::Justification::centred, 0, 0.0f);
    }

private:
    // A disabled button ignores its toggle state and always takes the darkened off colour.
    static juce::Colour stateColour (juce::Button& button, int onColourId, int offColourId)
    {
        if (! button.isEnabled())
            return button.findColour (offColourId).darker (0.7f);

        return button.findColour (button.getToggleState() ? onColourId : offColourId);
    }
};

} // namespace CLCore::LookAndFeelMixins
