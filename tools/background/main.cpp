// Writes the editor's background: an 850 x 950 RGB PNG, drawn at twice the
// window's 425 x 475 so it stays sharp on high-density screens.
//
//   columns   0..74   orange strip, brightest at its inner edge
//   columns  75..774  flat dark grey panel (51, 51, 51)
//   columns 775..849  gold strip, brightest at its inner edge
//   rows     37..79   the vendor name, embossed a little darker than the panel

#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int imageWidth = 850;
constexpr int imageHeight = 950;
constexpr int panelLeft = 75;
constexpr int panelRight = 775; // first column right of the panel

const juce::Colour panelColour = juce::Colour::fromRGB (51, 51, 51);
const juce::Colour orangeInner = juce::Colour::fromRGB (149, 84, 42);
const juce::Colour goldInner = juce::Colour::fromRGB (169, 135, 24);

// Brightness of a strip pixel: full at the inner edge, about a third at the
// outer edge, a little less towards the top and bottom rows.
float stripShade (int distanceFromInnerEdge, int stripWidth, int row)
{
    const auto across = (float) distanceFromInnerEdge / (float) (stripWidth - 1);
    const auto fromMiddle = std::abs ((float) row - (float) (imageHeight - 1) * 0.5f) / ((float) imageHeight * 0.5f);
    return (1.0f - 0.65f * across * across) * (1.0f - 0.12f * fromMiddle * fromMiddle);
}

void paintStrip (juce::Image& image, int firstColumn, int width, bool innerEdgeIsRight, juce::Colour inner)
{
    for (int row = 0; row < imageHeight; ++row)
    {
        for (int i = 0; i < width; ++i)
        {
            const auto column = firstColumn + i;
            const auto distance = innerEdgeIsRight ? (width - 1 - i) : i;
            const auto shade = stripShade (distance, width, row);
            image.setPixelAt (column, row,
                              juce::Colour::fromRGB ((juce::uint8) juce::roundToInt (inner.getRed() * shade),
                                                     (juce::uint8) juce::roundToInt (inner.getGreen() * shade),
                                                     (juce::uint8) juce::roundToInt (inner.getBlue() * shade)));
        }
    }
}

void paintVendorName (juce::Graphics& g)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::MontserratRegular_ttf,
                                                             (size_t) BinaryData::MontserratRegular_ttfSize);
    juce::Font font (typeface);
    font.setHeight (40.0f);
    font.setExtraKerningFactor (0.08f);

    const juce::Rectangle<int> area (panelLeft, 37, panelRight - panelLeft, 43);
    const juce::String vendor ("Copper Lantern Audio");

    g.setFont (font);
    // A lighter edge below and a darker face: pressed into the panel.
    g.setColour (juce::Colour::fromRGB (58, 58, 58));
    g.drawText (vendor, area.translated (0, 1), juce::Justification::centred, false);
    g.setColour (juce::Colour::fromRGB (40, 40, 40));
    g.drawText (vendor, area, juce::Justification::centred, false);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quillfen_background <output.png>\n";
        return 2;
    }

    juce::Image image (juce::Image::RGB, imageWidth, imageHeight, true);

    {
        juce::Graphics g (image);
        g.setColour (panelColour);
        g.fillRect (panelLeft, 0, panelRight - panelLeft, imageHeight);
        paintVendorName (g);
    }

    paintStrip (image, 0, panelLeft, true, orangeInner);
    paintStrip (image, panelRight, imageWidth - panelRight, false, goldInner);

    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    output.deleteFile();
    juce::FileOutputStream stream (output);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    stream.flush();
    std::cout << "wrote " << output.getFullPathName() << "\n";
    return 0;
}
