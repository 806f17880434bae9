#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace CLCore::JUCEPlugin
{
// A slider that reports its mouse activity to two label operations. Each
// mouse handler lets juce::Slider do its usual work first, then updates the
// label, so the label always shows the value after the event.
class SliderLabelUpdater : public juce::Slider
{
public:
    using juce::Slider::Slider;

    void mouseMove (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseMove (e);
        updateLabel (e);
    }

    void mouseEnter (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseEnter (e);
        updateLabel (e);
    }

    void mouseExit (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseExit (e);
        resetLabel();
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseDrag (e);
        updateLabel (e);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        juce::Slider::mouseDoubleClick (e);
        updateLabel (e);
    }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        juce::Slider::mouseWheelMove (e, wheel);
        updateLabel (e);
    }

    // Show the current value.
    virtual void updateLabel (const juce::MouseEvent& e) = 0;
    // Show the label's resting text.
    virtual void resetLabel() = 0;
};

// Mirrors the slider's value into a paired label while the mouse hovers,
// drags, double-clicks or wheels over it; restores the label's caption when
// the mouse leaves. The label is not owned and must outlive the running
// read-out (stop() before the label goes).
template <typename T>
class LabelReadoutSlider : public SliderLabelUpdater
{
public:
    explicit LabelReadoutSlider (const juce::String& componentName)
        : SliderLabelUpdater (componentName)
    {
    }

    ~LabelReadoutSlider() override = default;

    void start (juce::Label* label, const juce::String& restingText)
    {
        jassert (label != nullptr);
        labelSetter = [label] (const juce::String& text) { label->setText (text, juce::dontSendNotification); };
        defaultText = restingText;
        isRunning = true;
    }

    void stop() { isRunning = false; }

    void updateLabel (const juce::MouseEvent&) override
    {
        if (isRunning)
            labelSetter (valueToString (static_cast<T> (getValue())));
    }

    void resetLabel() override
    {
        if (isRunning)
            labelSetter (defaultText);
    }

private:
    std::function<void (const juce::String&)> labelSetter;
    bool isRunning = false;
    std::function<juce::String (T)> valueToString = [] (T value) {
        return juce::String (static_cast<double> (value), 2, false);
    };
    juce::String defaultText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelReadoutSlider)
};
} // namespace CLCore::JUCEPlugin
