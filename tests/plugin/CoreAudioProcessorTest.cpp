/*
 * Checks four things: the order and kinds of the host parameters, how ParameterEntries setters and
 * getters convert plain floats, how setParameterValue clamps and snaps, and how the parameter
 * broadcaster groups changes into passes on the message thread. ReportedValues records the
 * normalised values that listeners receive. LoggingHandler and LoggingProcessor write into one
 * shared journal, so a test can compare the order of handler calls after deliverParameterChanges.
 * Each test that adds an editor handler removes it again before the processor is destroyed.
 */
#include <gtest/gtest.h>

#include "ParameterBroadcasts.h"
#include "PluginTestHelpers.h"
#include "plugin/QuillfenAudioProcessor.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>
#include <limits>
#include <string>
#include <vector>

using CLCore::JUCEPlugin::ParameterUpdateHandler;
using QuillfenTest::deliverParameterChanges;
using QuillfenTest::pumpMessages;

namespace
{
// Picks which JUCE parameter class the registry test expects to find with dynamic_cast.
enum class Kind { Int, Float, Bool };

// One row for each host parameter, in host order, with its range and default as plain values
// rather than normalised ones.
struct ExpectedParameter
{
    const char* id;
    Kind kind;
    float minValue, maxValue, defaultValue;
};

// Host order, kinds, ranges and defaults (Vowel2 and MOD1Depth start away
// from their definitions' defaults).
const ExpectedParameter expectedParameters[] = {
    { "Vowel1", Kind::Int, 1, 5, 1 },
    { "Vowel2", Kind::Int, 1, 5, 2 },
    { "Position", Kind::Float, 0, 1, 0.5f },
    { "Mix", Kind::Float, 0, 1, 1 },
    { "ModMode", Kind::Bool, 0, 1, 1 },
    { "Air", Kind::Float, 0, 1, 0.5f },
    { "MOD1TempoSync", Kind::Bool, 0, 1, 0 },
    { "MOD1Invert", Kind::Bool, 0, 1, 0 },
    { "MOD1Wave", Kind::Int, 1, 4, 1 },
    { "MOD1Depth", Kind::Float, 0, 1, 0 },
    { "MOD1Frequency", Kind::Float, 0.5f, 20, 2 },
    { "MOD1Phase", Kind::Float, 0, 360, 0 },
    { "MOD1TempoNumerator", Kind::Int, 1, 16, 1 },
    { "MOD1TempoDenominator", Kind::Int, 1, 32, 1 },
    { "OutputGain", Kind::Float, 0, 2, 1 },
    { "ENV1Attack", Kind::Float, 0.1f, 10000, 20 },
    { "ENV1Release", Kind::Float, 0.1f, 10000, 200 },
    { "ENV1Amount", Kind::Float, -5, 5, 0 },
};

// A linear search by name. Throwing when no entry matches makes a test fail loudly instead of
// going on with a bad reference.
const QuillfenAudioProcessor::ParameterEntry& entryNamed (const QuillfenAudioProcessor& p, const juce::String& name)
{
    for (const auto& e : p.getParameterEntries())
        if (e.name == name)
            return e;
    throw std::runtime_error ("no entry " + name.toStdString());
}

// Records the normalised values a parameter reports to its listeners.
struct ReportedValues : juce::AudioProcessorParameter::Listener
{
    // v is the normalised value, stored in the order it arrives. For OutputGain (range 0 to 2) the
    // clamped plain values 2 and 0 arrive as 1 and 0.
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

// A handler that logs its calls into a shared journal.
struct LoggingHandler : ParameterUpdateHandler
{
    // The journal is held by reference, so it must outlive the handler.
    LoggingHandler (std::vector<std::string>& j, std::string n) : journal (j), name (std::move (n)) {}
    void onParameterUpdate() override
    {
        journal.push_back (name);
        // An optional hook that lets a test check the calling thread or make a new change from
        // inside a pass.
        if (onCall)
            onCall();
    }
    std::vector<std::string>& journal;
    std::string name;
    std::function<void()> onCall;
};

// The processor with its own refresh logged into the same journal.
struct LoggingProcessor : QuillfenAudioProcessor
{
    explicit LoggingProcessor (std::vector<std::string>& j) : journal (j) {}
    // Logs before calling the base class, so the processor's own refresh shows up as "processor"
    // in the same journal as the editor.
    void onParameterUpdate() override
    {
        journal.push_back ("processor");
        QuillfenAudioProcessor::onParameterUpdate();
    }
    std::vector<std::string>& journal;
};
} // namespace

TEST (ParameterRegistry, HostSeesEighteenParametersInOrderWithKindsRangesAndDefaults)
{
    QuillfenAudioProcessor p;
    const auto& params = p.getParameters();
    const auto& entries = p.getParameterEntries();
    // Both lists must hold 18 items before the loop runs. Otherwise the index into
    // expectedParameters could go past its 18 rows.
    ASSERT_EQ (params.size(), 18);
    ASSERT_EQ (entries.size(), 18u);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected.id);
        // The display name must equal the ID. The 100 is only the longest name the host accepts.
        EXPECT_EQ (withId->getName (100), expected.id);
        EXPECT_EQ (withId->getLabel(), "");
        EXPECT_EQ (params[i]->getParameterIndex(), i);
        EXPECT_EQ (entries[(size_t) i].name, expected.id);
        // The entry getter gives plain values. For MOD1Frequency it must give 2, not the
        // normalised position of 2 in the range 0.5 to 20.
        EXPECT_FLOAT_EQ (entries[(size_t) i].getter(), expected.defaultValue);

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, expected.minValue);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, expected.maxValue);

        switch (expected.kind)
        {
            case Kind::Int: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (params[i]), nullptr); break;
            case Kind::Bool: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[i]), nullptr); break;
            case Kind::Float:
            {
                auto* f = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
                ASSERT_NE (f, nullptr);
                // Every float parameter moves in steps of 0.01 on a linear range (skew 1). The
                // snapping expected by later tests relies on this.
                EXPECT_FLOAT_EQ (f->range.interval, 0.01f);
                EXPECT_FLOAT_EQ (f->range.skew, 1.0f);
                break;
            }
        }
    }

    // No parameter may have the bare group prefix as its ID.
    for (auto* param : params)
        EXPECT_NE (dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->getParameterID(), "MOD1");
}

TEST (ParameterRegistry, MembersPointAtTheRegisteredObjects)
{
    QuillfenAudioProcessor p;
    const auto& params = p.getParameters();
    // Each member pointer must be the same object the host sees at the matching index of the
    // expected table.
    EXPECT_EQ (params[0], p.vowel1Param);
    EXPECT_EQ (params[4], p.modModeParam);
    EXPECT_EQ (params[9], p.mod1DepthParam);
    EXPECT_EQ (params[14], p.outputGainParam);
    EXPECT_EQ (params[17], p.env1AmountParam);
    juce::AudioProcessorParameter& position = *p.positionParam;
    // The default 0.5 is shown with two decimals.
    EXPECT_EQ (position.getText (position.getValue(), 10), "0.50");
}

TEST (SetParameterValue, FloatClampsStoresSnappedAndReportsUnsnapped)
{
    QuillfenAudioProcessor p;
    ReportedValues gain, position;
    p.outputGainParam->addListener (&gain);
    p.positionParam->addListener (&position);

    // 3.0 is above the maximum of 2, so it is clamped. The listener then sees normalised 1.0.
    // Likewise -1 becomes 0.
    p.setParameterValue (p.outputGainParam, 3.0f);
    EXPECT_FLOAT_EQ (p.outputGainParam->get(), 2.0f);
    p.setParameterValue (p.outputGainParam, -1.0f);
    EXPECT_FLOAT_EQ (p.outputGainParam->get(), 0.0f);
    EXPECT_EQ (gain.values, (std::vector<float> { 1.0f, 0.0f }));

    // 0.123 is stored snapped to 0.12, yet listeners are told 0.123. On a 0 to 1 range the
    // normalised value equals the plain one, so the report has not been snapped.
    p.setParameterValue (p.positionParam, 0.123f);
    EXPECT_EQ (p.positionParam->get(), 0.12f);
    ASSERT_EQ (position.values.size(), 1u);
    EXPECT_FLOAT_EQ (position.values[0], 0.123f);

    // Not a value: the parameter keeps its own.
    p.setParameterValue (p.positionParam, std::numeric_limits<float>::quiet_NaN());
    // NaN is not a value: the 0.12 set above must stay.
    EXPECT_EQ (p.positionParam->get(), 0.12f);

    p.outputGainParam->removeListener (&gain);
    p.positionParam->removeListener (&position);
}

TEST (SetParameterValue, IntClampsIntoItsRange)
{
    QuillfenAudioProcessor p;
    // Int values are clamped into 1 to 5: 9 gives 5 and -3 gives 1.
    p.setParameterValue (p.vowel1Param, 4);
    EXPECT_EQ (p.vowel1Param->get(), 4);
    p.setParameterValue (p.vowel1Param, 9);
    EXPECT_EQ (p.vowel1Param->get(), 5);
    p.setParameterValue (p.vowel1Param, -3);
    EXPECT_EQ (p.vowel1Param->get(), 1);
}

TEST (ParameterEntries, IntSetterTruncatesTowardZeroAndSendsUnfittingValuesToTheMinimum)
{
    QuillfenAudioProcessor p;
    const auto& vowel1 = entryNamed (p, "Vowel1");
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // 2.9 truncates to 2. -0.5 truncates to 0, which is below the range, so it is raised to 1.
    // 1e10, -1e10, infinity and NaN fit no int, so each goes to the minimum 1, not the nearest
    // end.
    const struct { float in; int stored; } cases[] = {
        { 2.9f, 2 }, { 4.0f, 4 }, { -0.5f, 1 }, { 3.5f, 3 }, { 1.0e10f, 1 }, { -1.0e10f, 1 }, { nan, 1 },
        { std::numeric_limits<float>::infinity(), 1 },
    };

    for (const auto& c : cases)
    {
        // Resets to 5 before each case, so a stored 1 can only have come from the setter.
        p.setParameterValue (p.vowel1Param, 5);
        vowel1.setter (c.in);
        EXPECT_EQ (p.vowel1Param->get(), c.stored) << c.in;
        EXPECT_FLOAT_EQ (vowel1.getter(), (float) c.stored);
    }
}

TEST (ParameterEntries, BoolSetterTreatsAnythingButZeroAsOnAndGetterSplitsAtOneHalf)
{
    QuillfenAudioProcessor p;
    const auto& modMode = entryNamed (p, "ModMode");

    // Anything that does not compare equal to zero counts as on, even -1 and NaN. -0.0 compares
    // equal to 0, so it is off.
    const struct { float in; bool on; } cases[] = {
        { 0.0f, false }, { 0.2f, true }, { -1.0f, true }, { std::numeric_limits<float>::quiet_NaN(), true },
        { -0.0f, false }, { 1.0f, true },
    };

    for (const auto& c : cases)
    {
        // First sets the opposite state, so every case has to change the stored value to pass.
        modMode.setter (c.on ? 0.0f : 1.0f);
        modMode.setter (c.in);
        EXPECT_EQ (p.modModeParam->get(), c.on) << c.in;
    }

    // The getter is expected to read 1 from a normalised value of 0.5, and 0 from 0.49 or NaN.
    juce::AudioProcessorParameter& stored = *p.modModeParam;
    stored.setValue (0.5f);
    EXPECT_EQ (modMode.getter(), 1.0f);
    stored.setValue (0.49f);
    EXPECT_EQ (modMode.getter(), 0.0f);
    stored.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (modMode.getter(), 0.0f);
}

TEST (ParameterEntries, FloatEntriesReadAndWritePlainValues)
{
    QuillfenAudioProcessor p;
    const auto& attack = entryNamed (p, "ENV1Attack");
    // 123.456 snaps to 123.46. 0 is below the minimum, so it rises to 0.1.
    attack.setter (123.456f);
    EXPECT_FLOAT_EQ (p.env1AttackParam->get(), 123.46f);
    EXPECT_FLOAT_EQ (attack.getter(), 123.46f);
    attack.setter (0.0f);
    EXPECT_FLOAT_EQ (attack.getter(), 0.1f);
}

//==============================================================================
TEST (ParameterBroadcaster, TenChangesGiveOneCallbackPerHandlerMostRecentFirst)
{
    std::vector<std::string> journal;
    LoggingProcessor p (journal);
    LoggingHandler editor (journal, "editor");
    p.parameterBroadcaster.addChangeListener (&editor.parameterListener);
    // Delivers any messages left from construction, then clears the journal so that only the ten
    // changes below are counted.
    pumpMessages();
    journal.clear();

    for (int i = 0; i < 10; ++i)
        p.getParameterEntries()[(size_t) i].setter (0.0f);

    EXPECT_TRUE (journal.empty()); // nothing runs before the message thread gets to it
    ASSERT_TRUE (deliverParameterChanges (p));
    // Ten changes give a single pass. The editor, added after the processor existed, is called
    // before the processor.
    EXPECT_EQ (journal, (std::vector<std::string> { "editor", "processor" }));

    // With the editor gone only the processor is called.
    p.parameterBroadcaster.removeChangeListener (&editor.parameterListener);
    journal.clear();
    p.setParameterValue (p.mixParam, 0.3f);
    ASSERT_TRUE (deliverParameterChanges (p));
    EXPECT_EQ (journal, (std::vector<std::string> { "processor" }));
}

TEST (ParameterBroadcaster, ChangesFromAnotherThreadCoalesceToo)
{
    std::vector<std::string> journal;
    LoggingProcessor p (journal);

    // 100 host-notified changes from one thread, all made before the message loop runs.
    std::thread automation ([&p]
    {
        for (int i = 0; i < 100; ++i)
            p.mixParam->setValueNotifyingHost ((float) i / 100.0f);
    });
    automation.join();

    // The broadcaster's timer passes the changes on: wait for that, then long
    // enough for a second pass to show up if the batch were split.
    ASSERT_TRUE (deliverParameterChanges (p));
    // A second pass, if the batch had been split, would have time to show up in these 100 ms.
    pumpMessages (100);
    EXPECT_EQ (journal, (std::vector<std::string> { "processor" }));
}

// Where a change is made makes no difference: changes on the message thread
// and on another one, made before the message thread gets to them, share one
// pass, and the handlers run on the message thread.
TEST (ParameterBroadcaster, ChangesFromEveryThreadShareOnePassOnTheMessageThread)
{
    std::vector<std::string> journal;
    LoggingProcessor p (journal);
    LoggingHandler editor (journal, "editor");
    bool calledOnMessageThread = true;
    // The flag is ANDed on each call, so a single call off the message thread leaves it false.
    editor.onCall = [&] { calledOnMessageThread = calledOnMessageThread && juce::MessageManager::existsAndIsCurrentThread(); };
    p.parameterBroadcaster.addChangeListener (&editor.parameterListener);

    p.setParameterValue (p.airParam, 0.2f);
    // The thread is joined before the next change, so all three changes come before any delivery.
    std::thread ([&p] { p.mixParam->setValueNotifyingHost (0.4f); }).join();
    p.setParameterValue (p.positionParam, 0.7f);
    EXPECT_TRUE (journal.empty());

    ASSERT_TRUE (deliverParameterChanges (p));
    pumpMessages (100);
    EXPECT_EQ (journal, (std::vector<std::string> { "editor", "processor" }));
    EXPECT_TRUE (calledOnMessageThread);
    p.parameterBroadcaster.removeChangeListener (&editor.parameterListener);
}

TEST (ParameterBroadcaster, AddingTheSameListenerTwiceKeepsOneRegistration)
{
    std::vector<std::string> journal;
    LoggingProcessor p (journal);
    LoggingHandler editor (journal, "editor");
    p.parameterBroadcaster.addChangeListener (&editor.parameterListener);
    // The second add must not lead to two editor calls per pass.
    p.parameterBroadcaster.addChangeListener (&editor.parameterListener);

    p.setParameterValue (p.airParam, 0.7f);
    ASSERT_TRUE (deliverParameterChanges (p));
    EXPECT_EQ (journal, (std::vector<std::string> { "editor", "processor" }));
    p.parameterBroadcaster.removeChangeListener (&editor.parameterListener);
}

TEST (ParameterBroadcaster, AChangeDuringTheCallbacksGivesAnotherPass)
{
    std::vector<std::string> journal;
    LoggingProcessor p (journal);
    LoggingHandler editor (journal, "editor");
    int calls = 0;
    editor.onCall = [&]
    {
        // Only the first editor call makes a change. A change on every call would keep asking for
        // passes with no end.
        if (++calls == 1)
            p.setParameterValue (p.airParam, 0.9f);
    };
    p.parameterBroadcaster.addChangeListener (&editor.parameterListener);

    p.setParameterValue (p.airParam, 0.1f);
    ASSERT_TRUE (deliverParameterChanges (p));
    EXPECT_EQ (journal, (std::vector<std::string> { "editor", "processor", "editor", "processor" }));
    p.parameterBroadcaster.removeChangeListener (&editor.parameterListener);
}

// The audio thread's side of the broadcaster: any number of changes, on any
// thread and by any path, are taken once, with no message delivered.
TEST (ParameterBroadcaster, ChangesAreTakenOnceWithoutTheMessageThread)
{
    QuillfenAudioProcessor p;
    auto& broadcaster = p.parameterBroadcaster;
    // takeChange reports whether there was a change and clears the flag, so a second call right
    // after gives false.
    EXPECT_FALSE (broadcaster.takeChange()); // construction is no change

    for (int i = 0; i < 10; ++i)
        p.getParameterEntries()[(size_t) i].setter (0.0f);
    EXPECT_TRUE (broadcaster.takeChange());
    EXPECT_FALSE (broadcaster.takeChange());

    std::thread ([&p] { p.mod1InvertParam->setValueNotifyingHost (1.0f); }).join();
    EXPECT_TRUE (broadcaster.takeChange());

    // Reading the state is not a change. Restoring it is a change, even with the same values.
    juce::MemoryBlock state;
    p.getStateInformation (state);
    EXPECT_FALSE (broadcaster.takeChange());
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (broadcaster.takeChange());
    EXPECT_FALSE (broadcaster.takeChange());
}
