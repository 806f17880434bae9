#include "editor/WaveViewer.h"

#include <cmath>

#include "dsp/OndularLFO.h"
#include "dsp/WaveTables.h"

namespace CLCore::Ondular
{
namespace
{
constexpr int numPoints = 25;
constexpr int pointStep = 80; // table points between neighbouring curve points
} // namespace

void WaveViewer::paint (juce::Graphics& g)
{
    if (waveTable == nullptr)
        return;

    constexpr int tableSize = WaveTables::tableSize;

    // Offset in table points, truncated; reduced modulo the table in double so
    // that no phase value can overflow the conversion to int.
    double offset = std::trunc (phaseShift / Parameters::PHASE.maxValue * tableSize);
    offset = std::isfinite (offset) ? std::fmod (offset, static_cast<double> (tableSize)) : 0.0;
    const int p = static_cast<int> (offset);

    const int width = getWidth();
    const int height = getHeight();
    const float yOffset = static_cast<float> (height) * 0.3f;
    const double sign = isInverted ? -1.0 : 1.0;

    juce::Path path;

    for (int i = 0; i < numPoints; ++i)
    {
        const int index = ((pointStep * i + p) % tableSize + tableSize) % tableSize;
        const double v = waveTable[index] * depth * sign;
        const auto x = static_cast<float> (i / static_cast<double> (numPoints) * width);
        const auto y = static_cast<float> ((0.5 - v) * height * static_cast<double> (0.4f) + yOffset);

        if (i == 0)
            path.startNewSubPath (0.0f, y);
        else
            path.lineTo (x, y);
    }

    g.setColour (findColour (waveColourId, false));
    g.strokePath (path,
                  juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  juce::AffineTransform());
}
} // namespace CLCore::Ondular
