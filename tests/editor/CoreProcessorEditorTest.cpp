/*
 * Tests how CoreProcessorEditor registers with a CoreAudioProcessor for parameter-change
 * callbacks, and its applyLookAndFeelToChildren helper. TestProcessor registers four parameters
 * and records the name of each handler that runs in its log, and TestEditor appends its own name
 * to that same log, so one vector shows the order of editor and processor callbacks. Changes are
 * made with setParameterValue or setValueNotifyingHost; deliver runs the message loop and takes
 * the log, so each check sees only the callbacks since the previous deliver. The expected logs
 * show editors called before the processor and one callback per handler for a whole batch of
 * changes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ParameterBroadcasts.h"
#include "editor/CoreProcessorEditor.h"

using CLCore::JUCEPlugin::CoreAudioProcessor;
using CLCore::JUCEPlugin::CoreProcessorEditor;

namespace
{
using CallLog = std::vector<std::string>;

// Declared at namespace scope so the pointers passed at registration stay valid for every
// processor in the file; gain and mix share this range.
const ParameterDefinition::RangedParameter<double> gainRange (0.0, 2.0, 1.0);
const ParameterDefinition::RangedParameter<int> stepsRange (1, 16, 1);

// The smallest processor on the base: three parameters, and a log of which
// handler ran in which order.
class TestProcessor : public CoreAudioProcessor
{
public:
    // The pointer fields start null and are passed to the register calls; the tests later use them
    // as live parameters.
    TestProcessor()
    {
        registerFloatParameter (gain, "Gain", &gainRange, 1.0f, 0.01f);
        registerFloatParameter (mix, "Mix", &gainRange, 0.5f, 0.01f);
        registerIntParameter (steps, "Steps", &stepsRange, 1);
        registerBoolParameter (bypass, "Bypass", false);
    }

    // Logs "processor" so its position relative to the editors' entries can be checked.
    void onParameterUpdate() override { log.push_back ("processor"); }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    std::vector<juce::String> getLegacyParameterNames() override { return {}; }
    void convertLegacyParameterValues (std::vector<float>&) override {}

    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterFloat* mix = nullptr;
    juce::AudioParameterInt* steps = nullptr;
    juce::AudioParameterBool* bypass = nullptr;

    CallLog log;
    // Counts editors made by createEditor; it is incremented before use, so the first is named
    // "editor1".
    int editorsCreated = 0;
};

class TestEditor : public CoreProcessorEditor
{
public:
    TestEditor (TestProcessor& p, std::string editorName)
        : CoreProcessorEditor (p), owner (p), name (std::move (editorName))
    {
        setSize (100, 100);
    }

    // Writes to the owning processor's log, so editor and processor calls land in one ordered
    // record.
    void onParameterUpdate() override { owner.log.push_back (name); }

    TestProcessor& owner;
    const std::string name;
};

juce::AudioProcessorEditor* TestProcessor::createEditor()
{
    // Reached through createEditorIfNeeded; across the three rounds of the lifetime test this
    // yields editor1, editor2 and editor3.
    return new TestEditor (*this, "editor" + std::to_string (++editorsCreated));
}

// A processor that isn't built on CoreAudioProcessor.
class PlainProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "Plain"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// An editor for any processor, for the cases the base must reject.
class AnyEditor : public CoreProcessorEditor
{
public:
    using CoreProcessorEditor::CoreProcessorEditor;
    // Does nothing, so an accepted AnyEditor leaves no entry in the log.
    void onParameterUpdate() override {}
};

// Counts the look-and-feel changes that reach it.
class Child : public juce::Component
{
public:
    // Counts the lookAndFeelChanged calls that reach this component, including ones inherited
    // through its parent.
    void lookAndFeelChanged() override { ++changes; }
    int changes = 0;
};

// Lets the broadcaster pass on every change made so far, then runs the
// message loop a little longer (a split batch would show as a second pass),
// and returns the handlers that ran, in order.
CallLog deliver (TestProcessor& processor)
{
    EXPECT_TRUE (QuillfenTest::deliverParameterChanges (processor)) << "changes never reached the message thread";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // Empties the log while returning it, so the next deliver starts clean.
    return std::exchange (processor.log, {});
}

void touch (TestProcessor& processor, float value)
{
    // Changes the gain parameter, the change most tests use.
    processor.setParameterValue (processor.gain, value);
}
} // namespace

TEST (CoreProcessorEditor, RegisteredForExactlyItsLifetime)
{
    TestProcessor processor;

    // Three rounds check that registering and unregistering can repeat on the same processor.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        // createEditorIfNeeded returns the processor's active editor, which the unique_ptr owns
        // from here on.
        std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditorIfNeeded());
        ASSERT_NE (dynamic_cast<TestEditor*> (first.get()), nullptr);
        // The name is copied because this editor is destroyed later in the round, while the
        // expected logs still need it.
        const auto firstName = static_cast<TestEditor&> (*first).name;
        EXPECT_EQ (deliver (processor), CallLog {}) << "opening an editor calls no handler";

        touch (processor, 0.25f + 0.5f * (float) round);
        EXPECT_EQ (deliver (processor), (CallLog { firstName, "processor" }));

        // A second editor on the same processor gets its own callback, first.
        TestEditor second (processor, "second");
        // Changing a second parameter must still reach every registered handler once.
        processor.setParameterValue (processor.steps, 3 + round);
        EXPECT_EQ (deliver (processor), (CallLog { "second", firstName, "processor" }));

        // Closed as a plug-in wrapper closes it: the processor is told first.
        processor.editorBeingDeleted (first.get());
        first.reset();
        // After editorBeingDeleted the processor has no active editor, though "second" is still
        // registered.
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        processor.setParameterValue (processor.mix, 0.1f * (float) (round + 1));
        EXPECT_EQ (deliver (processor), (CallLog { "second", "processor" }));
    }

    // Every editor is gone: only the processor hears of changes.
    touch (processor, 1.75f);
    EXPECT_EQ (deliver (processor), CallLog { "processor" });
}

TEST (CoreProcessorEditor, ChangesCoalesceIntoOneCallbackPerHandlerEditorFirst)
{
    TestProcessor processor;
    TestEditor editor (processor, "editor");

    // Thirty changes across three parameters before any delivery must collapse to one editor call
    // and one processor call.
    for (int i = 0; i < 10; ++i)
    {
        touch (processor, 0.1f * (float) i);
        processor.setParameterValue (processor.steps, i + 1);
        processor.bypass->setValueNotifyingHost ((i % 2) != 0 ? 1.0f : 0.0f);
    }
    // No handler runs synchronously inside the setters.
    EXPECT_EQ (processor.log, CallLog {}) << "nothing runs before the message thread gets to it";
    EXPECT_EQ (deliver (processor), (CallLog { "editor", "processor" }));

    // A change made on another thread is delivered the same way.
    std::thread automation ([&processor] { processor.setParameterValue (processor.mix, 0.9f); });
    // Joined before deliver so the change has surely been made.
    automation.join();
    EXPECT_EQ (deliver (processor), (CallLog { "editor", "processor" }));
}

TEST (CoreProcessorEditor, NewEditorHearsNothingOfEarlierChangesAndClosedOneNothingPending)
{
    TestProcessor processor;

    touch (processor, 0.5f);
    EXPECT_EQ (deliver (processor), CallLog { "processor" });

    auto editor = std::make_unique<TestEditor> (processor, "editor");
    // An editor opened after a delivered change must not get that change replayed.
    EXPECT_EQ (deliver (processor), CallLog {}) << "earlier changes are not replayed";

    // Pending when the editor closes: reaches only those still registered.
    touch (processor, 0.75f);
    // The editor is destroyed while a change is pending, and its callback must not run afterwards.
    editor.reset();
    EXPECT_EQ (deliver (processor), CallLog { "processor" });
}

TEST (CoreProcessorEditor, RejectsAProcessorNotBuiltOnTheBase)
{
    PlainProcessor plain;
    // A PlainProcessor is not a CoreAudioProcessor, so constructing the editor must throw
    // std::bad_cast.
    EXPECT_THROW ((void) std::make_unique<AnyEditor> (plain), std::bad_cast);

    TestProcessor processor; // and accepts any processor that is
    // Passed through the plain AudioProcessor reference, so the editor takes the same
    // runtime-checked path that rejected PlainProcessor, and here it succeeds.
    AnyEditor editor (static_cast<juce::AudioProcessor&> (processor));
    touch (processor, 0.5f);
    EXPECT_EQ (deliver (processor), CallLog { "processor" });
}

TEST (CoreProcessorEditor, AppliesALookAndFeelToDirectChildrenOnly)
{
    TestProcessor processor;
    TestEditor editor (processor, "editor");
    juce::LookAndFeel_V4 main, other;
    // The look-and-feel the editor has before any call, used below to tell its own from the
    // applied one.
    auto& fallback = editor.getLookAndFeel();

    // With no children the call has nothing to change, and the editor's own look-and-feel is
    // untouched.
    editor.applyLookAndFeelToChildren (&main); // no children: nothing happens
    EXPECT_EQ (&editor.getLookAndFeel(), &fallback);

    Child a, b, grandchild;
    editor.addAndMakeVisible (a);
    editor.addAndMakeVisible (b);
    a.addAndMakeVisible (grandchild);

    editor.applyLookAndFeelToChildren (&main);
    EXPECT_EQ (&a.getLookAndFeel(), &main);
    EXPECT_EQ (&b.getLookAndFeel(), &main);
    EXPECT_EQ (&editor.getLookAndFeel(), &fallback) << "the editor itself keeps its own";
    EXPECT_EQ (&grandchild.getLookAndFeel(), &main) << "inherited through its parent";
    // a and grandchild each see exactly one change, grandchild through a.
    EXPECT_EQ (a.changes, 1);
    EXPECT_EQ (grandchild.changes, 1);

    // Applying the same object again causes no further lookAndFeelChanged calls.
    editor.applyLookAndFeelToChildren (&main); // same again: no second change
    EXPECT_EQ (a.changes, 1);
    EXPECT_EQ (b.changes, 1);

    // Changing a's look-and-feel reaches the grandchild, since it has none of its own.
    a.setLookAndFeel (&other);
    EXPECT_EQ (&grandchild.getLookAndFeel(), &other) << "the grandchild wasn't given one of its own";

    Child late;
    editor.addAndMakeVisible (late);
    EXPECT_EQ (&late.getLookAndFeel(), &fallback) << "children added later don't get it";

    // a and b drop their pointers to the local look-and-feel objects before the test ends.
    for (auto* c : { &a, &b })
        c->setLookAndFeel (nullptr);
}
