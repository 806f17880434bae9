#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A top-level window whose mouse input is fed through its real peer, so every
// event goes through JUCE's own mouse-source logic (enter/exit detection,
// drags, click counting, wheel routing) exactly as a user's would.
class DesktopWindow : public juce::Component
{
public:
    explicit DesktopWindow (juce::Rectangle<int> bounds)
    {
        // Away from the screen centre, where Xvfb parks the real pointer.
        clock() += 5000;
        setBounds (bounds);
        setOpaque (true);
        addToDesktop (0);
        setVisible (true);
    }

    ~DesktopWindow() override
    {
        if (getPeer() != nullptr)
            moveOutside();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    bool hasPeer() const { return getPeer() != nullptr; }

    // Positions are in this window's coordinates.
    void moveTo (juce::Point<float> p) { send (p, {}); }
    void moveOutside() { send ({ -50.0f, -50.0f }, {}); }
    void press (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> p) { send (p, {}); }

    void click (juce::Point<float> p)
    {
        press (p);
        release (p);
    }

    // A click with keys held (Alt, Shift, ...). JUCE takes the keys of a
    // mouse event from its keyboard state, not from the pointer event.
    void clickWithKeys (juce::Point<float> p, juce::ModifierKeys keys)
    {
        const auto saved = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
        click (p);
        juce::ModifierKeys::currentModifiers = saved;
    }

    void doubleClick (juce::Point<float> p)
    {
        click (p);
        click (p);
    }

    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, nextTime(), details);
    }

private:
    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, nextTime());
    }

    // Event times advance 10 ms per event and jump 5 s for every new window,
    // so no clicks are paired across windows.
    static juce::int64 nextTime()
    {
        return clock() += 10;
    }

    static juce::int64& clock()
    {
        static juce::int64 t = juce::Time::currentTimeMillis();
        return t;
    }
};
