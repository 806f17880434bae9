// When parameter changes are heard: a host that renders block after block, as
// an offline bounce does, and never runs its message loop in between. Changes
// reach the plug-in with the process call of the next block and nothing here
// waits for the plug-in's own message thread.
#include "HostTestSupport.h"

#include <cstring>
#include <functional>

using namespace HostTests;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 12;

struct Change
{
    int block;
    juce::String name;
    float normalised;
};

using Automation = std::vector<Change>;

float normalisedFor (PluginHost& host, const juce::String& name, const juce::String& text)
{
    return host.parameter (name).getValueForText (text);
}

// Block 0 puts every parameter at its default, then sets the LFO and the
// envelope to work, so that every parameter is audible.
Automation busyStart (PluginHost& host)
{
    Automation changes;
    for (const auto& p : host.parameters())
        changes.push_back ({ 0, p.name, p.defaultValue });

    for (const auto& [name, text] : { std::pair { "MOD1Depth", "0.7" }, std::pair { "MOD1Frequency", "5" },
                                      std::pair { "ENV1Amount", "1" } })
        changes.push_back ({ 0, name, normalisedFor (host, name, text) });

    return changes;
}

Automation operator+ (Automation a, const Automation& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Starts the plug-in afresh and renders numBlocks blocks back to back, making
// each change right before its block. beforeFirstBlock runs after the prepare.
juce::AudioBuffer<float> renderAutomated (PluginHost& host, const Automation& changes,
                                          const std::function<void()>& beforeFirstBlock = {})
{
    host.playHead().setTimeInSamples (0);
    EXPECT_TRUE (host.prepare (rate, blockSize, Layout::stereo));

    if (beforeFirstBlock)
        beforeFirstBlock();

    auto out = makeSawChord (rate, 2, numBlocks * blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        for (const auto& c : changes)
            if (c.block == block)
                host.setNormalised (c.name, c.normalised);

        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        host.processBlock (view);
    }

    return out;
}

// Index of the first sample frame in which the two renders differ in any bit; -1 if none.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch, i), b.getReadPointer (ch, i), sizeof (float)) != 0)
                return i;
    return -1;
}
} // namespace

// A change made before block k is heard from block k on and not before: the
// render with the change equals the one without it, bit for bit, up to the end
// of block k - 1, and differs within block k.
TEST (AutomationTiming, AChangeIsHeardFromTheBlockThatCarriesIt)
{
    auto host = loadPlugin (rate, blockSize);
    ASSERT_NE (host, nullptr);

    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        { "Position", "0.2" },  // float, into the filter module
        { "Vowel1", "4" },      // int, reloads formants
        { "ModMode", "0" },     // bool, FREQ to BLEND
        { "MOD1Wave", "2" },    // int, into the LFO
        { "MOD1Invert", "1" },  // bool, into the LFO
        { "ENV1Amount", "-3" }, // float, into the modulator
    };

    const auto start = busyStart (*host);
    const auto unchanged = renderAutomated (*host, start);

    for (const auto& c : cases)
    {
        for (const int k : { 1, 7 })
        {
            SCOPED_TRACE (juce::String (c.name) + " = " + c.text + " before block " + juce::String (k));
            const auto changed = renderAutomated (*host, start + Automation { { k, c.name, normalisedFor (*host, c.name, c.text) } });
            const auto at = firstDifference (unchanged, changed);
            EXPECT_GE (at, k * blockSize);
            EXPECT_LT (at, (k + 1) * blockSize);
        }
    }
}

// The same automation renders to the same bits every time, however the
// plug-in's message thread is scheduled.
TEST (AutomationTiming, RendersOfTheSameAutomationAreBitIdentical)
{
    auto host = loadPlugin (rate, blockSize);
    ASSERT_NE (host, nullptr);

    const auto n = [&host] (const char* name, const char* text) { return normalisedFor (*host, name, text); };
    const Automation moves {
        { 1, "Vowel2", n ("Vowel2", "5") },
        { 2, "Position", n ("Position", "0.1") },
        { 2, "MOD1Frequency", n ("MOD1Frequency", "11") },
        { 3, "ModMode", n ("ModMode", "0") },
        { 4, "MOD1TempoSync", n ("MOD1TempoSync", "1") },
        { 4, "MOD1TempoDenominator", n ("MOD1TempoDenominator", "8") },
        { 5, "ModMode", n ("ModMode", "1") },
        { 5, "Vowel1", n ("Vowel1", "3") },
        { 6, "MOD1Phase", n ("MOD1Phase", "120") },
        { 7, "Air", n ("Air", "0.9") },
        { 8, "ENV1Attack", n ("ENV1Attack", "1") },
        { 8, "ENV1Release", n ("ENV1Release", "5000") },
        { 9, "Mix", n ("Mix", "0.6") },
        { 10, "OutputGain", n ("OutputGain", "1.7") },
        { 11, "MOD1Wave", n ("MOD1Wave", "3") },
    };

    const auto start = busyStart (*host);
    const auto first = renderAutomated (*host, start + moves);
    ASSERT_NE (firstDifference (first, renderAutomated (*host, start)), -1) << "the automation must be audible";

    for (int run = 0; run < 4; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run));
        EXPECT_EQ (firstDifference (first, renderAutomated (*host, start + moves)), -1);
    }
}

// A state restored right before rendering is heard from the first block: the
// render equals, bit for bit, one whose first block carried the same values.
TEST (AutomationTiming, ARestoredStateIsHeardFromTheFirstBlock)
{
    auto host = loadPlugin (rate, blockSize);
    ASSERT_NE (host, nullptr);

    const auto values = [&host] (std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        auto changes = busyStart (*host);
        for (const auto& [name, text] : texts)
            changes.push_back ({ 0, name, normalisedFor (*host, name, text) });
        return changes;
    };

    const auto saved = values ({ { "Vowel1", "4" }, { "Vowel2", "1" }, { "Position", "0.3" }, { "ModMode", "0" },
                                 { "MOD1Wave", "2" }, { "MOD1Frequency", "3" }, { "OutputGain", "1.4" } });
    const auto other = values ({ { "Vowel1", "2" }, { "Vowel2", "5" }, { "Position", "0.8" }, { "ModMode", "1" },
                                 { "MOD1Wave", "3" }, { "MOD1Frequency", "9" }, { "OutputGain", "0.6" } });

    const auto reference = renderAutomated (*host, saved);
    const auto state = host->getState();
    const auto otherRender = renderAutomated (*host, other);
    ASSERT_NE (firstDifference (reference, otherRender), -1);

    const auto restored = renderAutomated (*host, {}, [&] { host->setState (state); });
    EXPECT_EQ (firstDifference (reference, restored), -1);
}
