#pragma once

#include "editor/lookandfeel/ButtonV2.h"
#include "editor/lookandfeel/ComboBoxV2.h"
#include "editor/lookandfeel/CoreLookAndFeel.h"
#include "editor/lookandfeel/MidAnchoredRotarySlider.h"
#include "editor/lookandfeel/PopupMenuV2.h"
#include "editor/lookandfeel/QuillfenLookAndFeel.h"
#include "editor/lookandfeel/QuillfenTempoButtonLookAndFeel.h"
#include "editor/lookandfeel/RotarySliderV2.h"

#include <gtest/gtest.h>

#include <functional>

namespace lnftest
{

using ButtonStack = CLCore::LookAndFeelMixins::ButtonV2<
    CLCore::LookAndFeelMixins::ComboBoxV2<
        CLCore::LookAndFeelMixins::PopupMenuV2<
            CLCore::LookAndFeelMixins::RotarySliderV2<CLCore::JUCEPlugin::CoreLookAndFeel>>>>;
using MidAnchoredLookAndFeel = CLCore::LookAndFeelMixins::MidAnchoredRotarySlider<ButtonStack>;

// Pure primaries make anti-aliased pixels easy to attribute: on a transparent image
// every painted pixel keeps the hue of the colour that painted it.
inline const juce::Colour red { 0xffff0000 };
inline const juce::Colour green { 0xff00ff00 };
inline const juce::Colour blue { 0xff0000ff };

inline juce::Image newImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// Paints the component and its children as the framework would, optionally shifted by
// half a pixel so that 1 px strokes on integer coordinates cover whole pixels.
inline juce::Image render (juce::Component& component, bool halfPixelShift = false)
{
    auto image = newImage (component.getWidth(), component.getHeight());
    juce::Graphics g (image);

    if (halfPixelShift)
        g.addTransform (juce::AffineTransform::translation (0.5f, 0.5f));

    component.paintEntireComponent (g, false);
    return image;
}

inline juce::Image renderWith (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    auto image = newImage (width, height);
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline bool isEmpty (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha() == 0;
}

inline bool isPainted (const juce::Image& image, int x, int y)
{
    return ! isEmpty (image, x, y);
}

inline testing::AssertionResult rectIs (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                                   << image.getPixelAt (x, y).toString() << ", expected 0x"
                                                   << colour.toString();
    return testing::AssertionSuccess();
}

inline testing::AssertionResult rectIsEmpty (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isPainted (image, x, y))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is painted 0x"
                                                   << image.getPixelAt (x, y).toString();
    return testing::AssertionSuccess();
}

// Compares unpremultiplied colours; only pixels with at least half coverage are
// counted, since fainter edge pixels lose too much precision.
inline bool sameHue (juce::Colour pixel, juce::Colour colour)
{
    const auto close = [] (int a, int b) { return std::abs (a - b) <= 3; };
    return close (pixel.getRed(), colour.getRed()) && close (pixel.getGreen(), colour.getGreen())
        && close (pixel.getBlue(), colour.getBlue());
}

inline int countHue (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= 128 && sameHue (image.getPixelAt (x, y), colour))
                ++count;

    return count;
}

inline int countPainted (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isPainted (image, x, y))
                ++count;

    return count;
}

// Painted columns of an image: first and last, or -1 when nothing is painted.
inline juce::Range<int> paintedColumns (const juce::Image& image)
{
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (isPainted (image, x, y))
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }

    return { first, last };
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Text is drawn through the typeface cache, which asks the default look-and-feel;
// this makes the embedded font answer, as the editor does, so that no test depends
// on the fonts installed on the machine.
class EmbeddedFontScope
{
public:
    EmbeddedFontScope()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&fontSource);
        juce::Typeface::clearTypefaceCache();
    }

    ~EmbeddedFontScope()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

private:
    QuillfenLookAndFeel fontSource;
};

// Attaches a look-and-feel for the lifetime of the scope; a component must not outlive
// the look-and-feel it uses.
class LookAndFeelScope
{
public:
    LookAndFeelScope (juce::Component& c, juce::LookAndFeel& lf) : component (c) { component.setLookAndFeel (&lf); }
    ~LookAndFeelScope() { component.setLookAndFeel (nullptr); }

private:
    juce::Component& component;
};

} // namespace lnftest
