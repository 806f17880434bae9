#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::Ondular
{
// Draws one cycle of an LFO wave table as a 25-point polyline, scaled by the
// depth, shifted by the phase and optionally flipped. The setters only store;
// the caller repaints.
class WaveViewer : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        waveColourId = 0x1201201
    };

    WaveViewer() = default;
    ~WaveViewer() override = default;

    // One of the 2000-sample tables of WaveTables, or null to draw nothing.
    void setWave (const double* table) { waveTable = table; }
    void setDepth (double newDepth) { depth = newDepth; }
    void setPhaseShift (double degrees) { phaseShift = degrees; }
    void setInvert (bool shouldInvert) { isInverted = shouldInvert; }

    void paint (juce::Graphics& g) override;

private:
    const double* waveTable = nullptr;
    double depth = 0.0;
    double phaseShift = 0.0;
    bool isInverted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveViewer)
};
} // namespace CLCore::Ondular
