#pragma once

#include <juce_events/juce_events.h>

#include "plugin/CoreAudioProcessor.h"

namespace QuillfenTest
{
// Message thread: runs the message loop until the processor's broadcaster has
// called its handlers for every change made so far (its timer does that every
// few milliseconds). False if that took longer than the timeout.
inline bool deliverParameterChanges (CLCore::JUCEPlugin::CoreAudioProcessor& processor, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (processor.parameterBroadcaster.hasChangesToForward())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    return true;
}
} // namespace QuillfenTest
