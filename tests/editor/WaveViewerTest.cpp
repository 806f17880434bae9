/*
 * Checks how WaveViewer draws a wave table. Each test sets the table, depth, phase and inversion,
 * then paints the viewer into a transparent image and reads it back. Every column is reduced to an
 * alpha-weighted centre row and compared with the expected polyline. That polyline joins 25
 * points, read from the table every 80 entries and starting at an offset set by the phase. Other
 * checks cover the null table, depth zero, wrap-around of a whole turn, truncation of small
 * offsets and where the curve colour comes from.
 */
#include <gtest/gtest.h>

#include "JuceAssertions.h"

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/WaveTables.h"
#include "editor/WaveViewer.h"

using CLCore::Ondular::WaveTables;
using CLCore::Ondular::WaveViewer;

namespace
{
// With 25 points 10 px apart, the last point sits at x 240, so the curve never reaches the right
// edge.
constexpr int width = 250; // curve points 10 px apart
constexpr int height = 100;

struct Settings
{
    const double* table;
    double depth;
    double phase;
    bool inverted;
};

juce::Image paintViewer (const Settings& s, WaveViewer& viewer)
{
    viewer.setBounds (0, 0, width, height);
    viewer.setWave (s.table);
    viewer.setDepth (s.depth);
    viewer.setPhaseShift (s.phase);
    viewer.setInvert (s.inverted);

    // The image starts fully transparent, so any pixel with alpha above zero was painted by the
    // viewer, which isBlank and centreRow rely on.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    viewer.paintEntireComponent (g, false);
    return image;
}

// The curve colour is set here because painting without one raises a JUCE assertion, as the last
// test shows.
juce::Image paintViewer (const Settings& s)
{
    WaveViewer viewer;
    viewer.setColour (WaveViewer::waveColourId, juce::Colours::white);
    return paintViewer (s, viewer);
}

// Alpha-weighted centre row of the paint in one column; NaN when empty.
double centreRow (const juce::Image& image, int x)
{
    // Each pixel is weighted at its centre, y + 0.5, so one opaque pixel in row 49 gives 49.5.
    double sum = 0.0, weight = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto a = image.getPixelAt (x, y).getFloatAlpha();
        sum += a * (y + 0.5);
        weight += a;
    }
    // NaN marks a column with no paint at all, which the depth-zero test checks for beyond the
    // curve's end.
    return weight > 0.0 ? sum / weight : std::numeric_limits<double>::quiet_NaN();
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

const WaveTables& tables()
{
    return WaveTables::getInstance();
}

// Row of a curve value v: +1 at 0.1, 0 at 0.5, -1 at 0.9 of the height.
double rowOf (double v)
{
    // Worked values: v = 1 gives (0.5 - 1) * 40 + 30 = 10, v = 0 gives 50, and v = -1 gives 90 for
    // a height of 100.
    return (0.5 - v) * height * 0.4 + height * 0.3;
}

// Row of the polyline through rows[0..24] (10 px apart) at the centre of
// pixel column x, which lies inside segment x / 10.
double polylineRowAt (const std::vector<double>& rows, int x)
{
    // Example: x = 125 gives segment i = 12 and t = (125.5 - 120) / 10 = 0.55; x must stay below
    // 240 so that rows[i + 1] exists.
    const int i = x / 10;
    const double t = (x + 0.5 - 10.0 * i) / 10.0;
    return rows[(size_t) i] + t * (rows[(size_t) i + 1] - rows[(size_t) i]);
}

// Expected rows of the 25 points for a table read from offset p.
std::vector<double> pointRows (const double* table, double depth, int p, bool inverted)
{
    std::vector<double> rows;
    for (int i = 0; i < 25; ++i)
        rows.push_back (rowOf (table[(80 * i + p) % 2000] * depth * (inverted ? -1.0 : 1.0)));
    return rows;
}
} // namespace

TEST (WaveViewer, NullTablePaintsNothing)
{
    WaveViewer viewer;
    EXPECT_TRUE (isBlank (paintViewer ({ nullptr, 1.0, 0.0, false })));
}

TEST (WaveViewer, DepthZeroIsAStraightLineAtHalfHeight)
{
    const auto image = paintViewer ({ tables().sineTable, 0.0, 0.0, false });

    // Columns 0 and 238..241 are skipped so the stroke's ends and edge pixels don't shift the
    // measured centre.
    for (int x = 1; x < 238; ++x)
        ASSERT_NEAR (centreRow (image, x), height * 0.5, 0.05) << "column " << x;

    // 25 points from x = 0 to 24/25 of the width, butt ends: nothing beyond.
    for (int x = 242; x < width; ++x)
        ASSERT_TRUE (std::isnan (centreRow (image, x))) << "column " << x;
}

TEST (WaveViewer, SineFollowsTheTableAtTwentyFivePoints)
{
    const auto image = paintViewer ({ tables().sineTable, 1.0, 0.0, false });
    const auto rows = pointRows (tables().sineTable, 1.0, 0, false);

    // Midway between neighbouring points the stroke is centred on the segment.
    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR (centreRow (image, 10 * i + 5), polylineRowAt (rows, 10 * i + 5), 0.3) << "segment " << i;

    // The sine table's first entry is zero, so the curve must start at half height.
    EXPECT_NEAR (rows[0], 0.5 * height, 1e-9);
    EXPECT_NEAR (centreRow (image, 1), polylineRowAt (rows, 1), 0.3) << "starts at half height";

    // Peak near 0.1 x height around point 6, trough near 0.9 x height at point 19.
    int top = 1, bottom = 1;
    for (int x = 1; x < 240; ++x)
    {
        if (centreRow (image, x) < centreRow (image, top))
            top = x;
        if (centreRow (image, x) > centreRow (image, bottom))
            bottom = x;
    }
    // The sine peaks at entry 500 (500 / 80 = 6.25 points, about x 62) and bottoms at entry 1500
    // (about x 188), which the tolerance of 3 px allows.
    EXPECT_NEAR (top, 60, 3);
    EXPECT_NEAR (bottom, 190, 3);
    EXPECT_NEAR (image.getPixelAt (60, 10).getFloatAlpha(), 1.0f, 0.01f) << "at 0.1 x height";
    EXPECT_NEAR (image.getPixelAt (190, 89).getFloatAlpha(), 1.0f, 0.01f) << "at 0.9 x height";
}

TEST (WaveViewer, PhaseShiftsTheStartAndInversionFlips)
{
    const auto* sine = tables().sineTable;

    const auto at90 = paintViewer ({ sine, 1.0, 90.0, false });
    // 90 degrees is a quarter of a turn, so the offset is 2000 / 4 = 500 entries.
    const auto rows90 = pointRows (sine, 1.0, 500, false);
    EXPECT_NEAR (rows90[0], 0.1 * height, 1e-9) << "starts at the peak";
    EXPECT_NEAR (centreRow (at90, 1), 0.1 * height, 0.5);
    for (int x : { 5, 45, 125, 235 })
        EXPECT_NEAR (centreRow (at90, x), polylineRowAt (rows90, x), 0.3) << "column " << x;

    const auto inverted = paintViewer ({ sine, 1.0, 0.0, true });
    const auto rowsInv = pointRows (sine, 1.0, 0, true);
    // x 10 is point 1; the inverted sine moves to larger rows, which lie lower in the image.
    EXPECT_GT (centreRow (inverted, 10), 0.5 * height + 5.0) << "goes down first";
    for (int x : { 5, 65, 195 })
        EXPECT_NEAR (centreRow (inverted, x), polylineRowAt (rowsInv, x), 0.3) << "column " << x;

    // A whole turn draws the same curve as none; the offset is truncated.
    const auto at0 = paintViewer ({ sine, 1.0, 0.0, false });
    const auto at360 = paintViewer ({ sine, 1.0, 360.0, false });
    const auto at0_1 = paintViewer ({ sine, 1.0, 0.1, false }); // 0.55 points
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            ASSERT_EQ (at0.getPixelAt (x, y).getARGB(), at360.getPixelAt (x, y).getARGB());
            // 0.1 degree gives an offset below one entry, and truncating it to zero makes every
            // pixel match the unshifted curve.
            ASSERT_EQ (at0.getPixelAt (x, y).getARGB(), at0_1.getPixelAt (x, y).getARGB());
        }
}

TEST (WaveViewer, DepthScalesOtherTablesToo)
{
    const auto* saw = tables().sawTable;
    const auto image = paintViewer ({ saw, 0.5, 45.0, false });
    // 45 degrees is an eighth of a turn, so the offset is 250 entries.
    const auto rows = pointRows (saw, 0.5, 250, false);

    for (int i = 0; i < 24; ++i)
        EXPECT_NEAR (centreRow (image, 10 * i + 5), polylineRowAt (rows, 10 * i + 5), 0.3) << "segment " << i;
}

TEST (WaveViewer, CurveColourComesFromTheComponentOrItsLookAndFeel)
{
    const Settings flat { tables().sineTable, 0.0, 0.0, false };
    // Pixel (100, 50) lies on the flat depth-zero line, so it shows the stroke colour.
    const auto colourAt = [] (const juce::Image& image) { return image.getPixelAt (100, height / 2).getARGB(); };

    {
        // JUCE asserts when a colour is set nowhere, and draws black.
        QuillfenTest::ScopedExpectedJuceAssertions expectedAssertions;
        WaveViewer viewer;
        EXPECT_EQ (colourAt (paintViewer (flat, viewer)), 0xff000000u);
        // The count is checked only when JUCE assertions are compiled in; the black fallback is
        // checked either way.
        if (QuillfenTest::juceAssertionsAreOn())
            EXPECT_GE (expectedAssertions.count(), 1);
    }
    {
        juce::LookAndFeel_V4 lookAndFeel;
        lookAndFeel.setColour (WaveViewer::waveColourId, juce::Colour (0xffffcc00));
        juce::Component parent;
        WaveViewer viewer;
        parent.addAndMakeVisible (viewer);
        parent.setLookAndFeel (&lookAndFeel); // found through the parent
        EXPECT_EQ (colourAt (paintViewer (flat, viewer)), 0xffffcc00u);

        viewer.setColour (WaveViewer::waveColourId, juce::Colour (0xff2040a0)); // own colour wins
        EXPECT_EQ (colourAt (paintViewer (flat, viewer)), 0xff2040a0u);
        // Clears the parent's pointer to the local look-and-feel before the scope ends.
        parent.setLookAndFeel (nullptr);
    }
}
