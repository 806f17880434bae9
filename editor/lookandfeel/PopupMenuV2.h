/*
 * A template layer that, stacked over a look-and-feel base, replaces how popup-menu items are
 * drawn and which font they use. Each item takes its colours from the colour table under the
 * PopupMenu ids, so whatever the base or a derived class stores there sets the look. The font is a
 * default Font renamed to popupMenuFontName.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::LookAndFeelMixins
{

// Plain popup-menu items: a fill for the highlighted (or, faintly, the ticked) item
// and one line of text; no separators, arrows, shortcuts or icons.
template <typename Base>
class PopupMenuV2 : public Base
{
public:
    PopupMenuV2() : popupMenuFontName ("Courier New") {}
    ~PopupMenuV2() override = default;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool /*isSeparator*/, bool /*isActive*/, bool isHighlighted, bool isTicked,
                            bool /*hasSubMenu*/, const juce::String& text,
                            const juce::String& /*shortcutKeyText*/,
                            const juce::Drawable* /*icon*/, const juce::Colour* /*textColour*/) override
    {
        // A 1 px inset on every side leaves a margin between the fills of neighbouring items.
        auto r = area.reduced (1);

        if (isHighlighted)
        {
            g.setColour (this->findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (r);
            g.setColour (this->findColour (juce::PopupMenu::highlightedTextColourId));
        }
        else if (isTicked)
        {
            // A ticked item that is not highlighted gets the same fill at alpha 0x33, about a
            // fifth opaque, with normal text colour.
            g.setColour (this->findColour (juce::PopupMenu::highlightedBackgroundColourId)
                             .withAlpha ((juce::uint8) 0x33));
            g.fillRect (r);
            g.setColour (this->findColour (juce::PopupMenu::textColourId));
        }
        else
        {
            g.setColour (this->findColour (juce::PopupMenu::textColourId));
        }

        auto font = this->getPopupMenuFont();
        // Caps the font so a line fits the row with room to spare: a 20 px row caps it at about
        // 15.4 px, and smaller fonts are left as they are.
        const auto maxFontHeight = (float) area.getHeight() / 1.3f;

        if (font.getHeight() > maxFontHeight)
            font.setHeight (maxFontHeight);

        g.setFont (font);

        r.removeFromLeft (3);
        // One line only, starting 3 px in; drawFittedText squeezes or truncates text that is too
        // long for the row.
        g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.0f);
    }

    juce::Font getPopupMenuFont() override
    {
        juce::Font font;
        font.setTypefaceName (popupMenuFontName);
        return font;
    }

protected:
    // getPopupMenuFont reads this on every call. A derived class may point it at another name, but
    // the characters must outlive this object.
    const char* popupMenuFontName;
};

} // namespace CLCore::LookAndFeelMixins
