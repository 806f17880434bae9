#pragma once

#include <juce_events/juce_events.h>

namespace CLCore::JUCEPlugin
{
// Receives "some parameter changed" on the message thread. A handler is never
// told which parameter changed: changes coalesce, so it reads all of them.
class ParameterUpdateHandler
{
public:
    class ParameterUpdateListener : public juce::ChangeListener
    {
    public:
        explicit ParameterUpdateListener (ParameterUpdateHandler* owner) noexcept : handler (owner) {}
        ~ParameterUpdateListener() override = default;

        void changeListenerCallback (juce::ChangeBroadcaster*) override { handler->onParameterUpdate(); }

        ParameterUpdateHandler* handler;
    };

    ParameterUpdateHandler() noexcept : parameterListener (this) {}
    virtual ~ParameterUpdateHandler() = default;

    ParameterUpdateHandler (const ParameterUpdateHandler&) = delete;
    ParameterUpdateHandler& operator= (const ParameterUpdateHandler&) = delete;

    virtual void onParameterUpdate() = 0;

    // The deriving class adds this to a broadcaster and removes it again.
    ParameterUpdateListener parameterListener;
};
} // namespace CLCore::JUCEPlugin
