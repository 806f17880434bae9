#pragma once

#include "editor/lookandfeel/QuillfenLookAndFeel.h"

// For the tempo inc/dec buttons: only their text, no outline.
class QuillfenTempoButtonLookAndFeel : public QuillfenLookAndFeel
{
public:
    QuillfenTempoButtonLookAndFeel() = default;
    ~QuillfenTempoButtonLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};
