// Saving and restoring through the host, host automation, and parameter changes
// racing the audio thread.
#include "HostTestSupport.h"

#include <atomic>

using namespace HostTests;

namespace
{
// Bypass is left alone so that a random value never switches the plug-in's processing off. The
// values follow from the seed of the Random passed in, so each test repeats the same sequence on
// every run.
void setRandomParameters (PluginHost& host, juce::Random& random)
{
    for (const auto& p : host.parameters())
        if (p.name != "Bypass")
            host.setNormalised (p.name, random.nextFloat());
}

} // namespace

TEST (State, DefaultsGiveTheDocumentedBlock)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    // Only the plug-in's own part is checked, cut by pluginBlock after the text's terminating
    // zero. The little-endian length in bytes 5 to 8 is 0x17E = 382, and 8 header bytes + 382 + 1
    // zero = 391.
    const auto block = pluginBlock (host->getComponentState());
    ASSERT_EQ (block.getSize(), 391u);
    const std::uint8_t header[] = { 0x56, 0x43, 0x32, 0x21, 0x7E, 0x01, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (block.getData(), header, 8), 0);

    // Attributes must be saved in the same order as the host's parameter list.
    const juce::StringArray order { "Vowel1", "Vowel2", "Position", "Mix", "ModMode", "Air", "MOD1TempoSync", "MOD1Invert",
                                    "MOD1Wave", "MOD1Depth", "MOD1Frequency", "MOD1Phase", "MOD1TempoNumerator",
                                    "MOD1TempoDenominator", "OutputGain", "ENV1Attack", "ENV1Release", "ENV1Amount" };
    auto xml = pluginStateXml (*host);
    ASSERT_NE (xml, nullptr);
    auto* params = xml->getChildByName ("Params");
    ASSERT_NE (params, nullptr);
    ASSERT_EQ (params->getNumAttributes(), order.size());
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (params->getAttributeName (i), order[i]);
}

TEST (State, RestoredIntoASecondInstanceGivesSameParametersAndOutput)
{
    juce::Random random (1234);

    // Each round uses two fresh instances, so nothing carries over from an earlier restore.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto a = loadPlugin();
        auto b = loadPlugin();
        ASSERT_TRUE (a != nullptr && b != nullptr);

        setRandomParameters (*a, random);
        a->setFromText ("MOD1Depth", "0.8"); // keep the LFO audible
        const auto state = a->getState();
        b->setState (state);

        // A's host keeps the unsnapped values it sent; compare what the plug-in shows.
        for (const auto& p : a->parameters())
            EXPECT_EQ (b->getText (p.name), a->getText (p.name)) << p.name;

        // Saving straight after a restore gives the restored bytes back.
        EXPECT_EQ (b->getComponentState(), a->getComponentState());

        // The same input goes to both instances. renderFresh re-prepares and restarts the play
        // head at sample 0, so any difference comes from state alone. eventually retries, settling
        // the message thread between tries, until the outputs match exactly or 5 s pass.
        const auto input = makeNoise (2, 9600, 77);
        EXPECT_TRUE (eventually ([&] { return maxDifference (renderFresh (*a, input, 48000.0), renderFresh (*b, input, 48000.0)) == 0.0f; }))
            << "outputs differ after the restore";
    }
}

TEST (State, LegacyStateRestoresThroughTheHost)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);

    juce::XmlElement legacy ("QuillfenState");
    // The legacy list holds 19 values and is packed by copyXmlToBinary, then wrapped as a host
    // stores a state.
    legacy.createNewChildElement ("AllUserParam")->addTextElement ("1,3,0.25,0.5,0,0.7,1,2,0.5,0.5,0.25,3,8,0.5,1,0.5,0.01,0.5,0.75");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (legacy, block);
    host->setState (hostStateFor (block));

    // These are the texts the plug-in shows after converting the list, so a value need not appear
    // in the list as written. ENV1Attack reads 5000.05, though no entry is that number.
    const struct { const char* name; const char* text; } expected[] = {
        { "Vowel1", "1" }, { "Vowel2", "3" }, { "Position", "0.25" }, { "Mix", "0.50" }, { "ModMode", "Off" },
        { "MOD1TempoSync", "On" }, { "MOD1Wave", "2" }, { "MOD1Depth", "0.50" }, { "MOD1Frequency", "10.25" },
        { "MOD1Phase", "90.00" }, { "MOD1TempoNumerator", "3" }, { "MOD1TempoDenominator", "8" }, { "OutputGain", "1.00" },
        { "MOD1Invert", "On" }, { "ENV1Attack", "5000.05" }, { "ENV1Release", "100.10" }, { "ENV1Amount", "0.00" }, { "Air", "0.75" },
    };
    for (const auto& e : expected)
        EXPECT_EQ (host->getText (e.name), e.text) << e.name;
}

TEST (State, BadBlocksThroughTheHostChangeNothing)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    // Mix is moved off its default of 1.00 so that a block which reset the plug-in to defaults
    // would still show up as a change.
    host->setFromText ("Mix", "0.3");
    const auto before = host->getComponentState();

    juce::Random random (99);
    juce::MemoryBlock noise (300);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    const char wrongMagic[] = "\x57\x43\x32\x21\x10\x00\x00\x00<Root SchemaVersion=\"1\"/>";
    // Text that ends in a UTF-8 lead byte: JUCE's XML reader would step over the end.
    const char strayLeadByte[] = "\x56\x43\x32\x21\x1a\x00\x00\x00<Root><AllUserParam>1,2\xf8";
    // The blocks are: an empty one, 300 random bytes, a header whose first byte differs from the
    // valid 0x56, the first 20 bytes of a valid state (its header plus only 12 bytes of text), and
    // text ending in a lead byte.
    const std::vector<juce::MemoryBlock> blocks { {}, noise, { wrongMagic, sizeof (wrongMagic) }, { before.getData(), 20 },
                                                  { strayLeadByte, sizeof (strayLeadByte) } };

    for (const auto& b : blocks)
    {
        host->setState (hostStateFor (b));
        // Only the plug-in's own part is compared on both sides; the wrapper's section is left
        // out.
        EXPECT_EQ (pluginBlock (host->getComponentState()), pluginBlock (before));
    }
}

// Host automation reaches the plug-in with the audio, and every parameter is heard.
TEST (State, AutomationOfEveryParameterReachesTheAudio)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    // 12000 samples is a quarter of a second at 48 kHz.
    const auto input = makeSawChord (48000.0, 2, 12000);

    struct Row { const char* name; const char* value; const char* extraName = nullptr; const char* extraValue = nullptr; };
    // The extra settings make the tested parameter matter. The tempo numerator and denominator
    // rows turn tempo sync on first, and the sync row also sets a denominator of 4.
    const Row rows[] = {
        { "Vowel1", "3" }, { "Vowel2", "5" }, { "Position", "0.1" }, { "Mix", "0.3" }, { "ModMode", "0" }, { "Air", "0" },
        { "MOD1TempoSync", "1", "MOD1TempoDenominator", "4" }, { "MOD1Invert", "1" }, { "MOD1Wave", "3" }, { "MOD1Depth", "0.2" },
        { "MOD1Frequency", "11" }, { "MOD1Phase", "120" }, { "MOD1TempoNumerator", "3", "MOD1TempoSync", "1" },
        { "MOD1TempoDenominator", "3", "MOD1TempoSync", "1" }, { "OutputGain", "0.5" }, { "ENV1Attack", "500" },
        { "ENV1Release", "2" }, { "ENV1Amount", "-3" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row starts from defaults plus the busy settings, so an earlier row's value cannot
        // leak into this row's reference.
        resetToDefaults (*host);
        setBusySettings (*host);
        if (row.extraName != nullptr)
            host->setFromText (row.extraName, row.extraValue);
        host->applyParameterChanges (100);
        const auto reference = renderFresh (*host, input, 48000.0);

        // Automation comes from a thread other than the message thread, so it
        // travels with the next processed block.
        auto& p = host->parameter (row.name);
        const auto target = p.getValueForText (row.value);
        std::thread automation ([&] { p.setValueNotifyingHost (target); });
        automation.join();

        // The output counts as changed once some sample differs by more than 0.001. Rendering is
        // retried because the change arrives with a later block.
        EXPECT_TRUE (eventually ([&] { return maxDifference (renderFresh (*host, input, 48000.0), reference) > 1.0e-3f; }))
            << "no audible change";
        // The normalised value must end up exactly at the value the text converted to.
        EXPECT_FLOAT_EQ (host->getNormalised (row.name), target);
    }
}

TEST (State, RandomParameterValuesKeepTheOutputClean)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    juce::Random random (4321);
    ASSERT_TRUE (host->prepare (48000.0, 512, Layout::stereo));

    SignalReport worst;
    for (int i = 0; i < 200; ++i)
    {
        setRandomParameters (*host, random);
        // Each iteration renders 2048 samples, that is four blocks of 512.
        auto buffer = makeNoise (2, 512 * 4, i, random.nextFloat());
        // Every 20th iteration lets the message thread run, so changes it has queued are applied
        // as well.
        if (i % 20 == 0)
            PluginHost::settle (5);
        host->processInBlocks (buffer, { 512 });
        const auto r = inspect (buffer);
        worst.nonFinite += r.nonFinite;
        worst.subnormal += r.subnormal;
        worst.peak = juce::jmax (worst.peak, r.peak);
    }

    EXPECT_EQ (worst.nonFinite, 0);
    EXPECT_EQ (worst.subnormal, 0);
    // OutputGain reaches 2.00 at most; a peak of 4 or more would mean the signal had grown far
    // past that.
    EXPECT_LT (worst.peak, 4.0f);
}

// Parameters set from the message thread and from an automation thread while
// the audio thread processes.
TEST (State, ParameterChangesWhileProcessing)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    ASSERT_TRUE (host->prepare (48000.0, 256, Layout::stereo));

    std::atomic<bool> running { true };
    std::atomic<int> dirty { 0 }, blocks { 0 };
    std::thread audio ([&]
    {
        auto buffer = makeSawChord (48000.0, 2, 256);
        while (running)
        {
            // The buffer is processed in place and never refilled, so each block's output is the
            // next block's input.
            host->processBlock (buffer);
            const auto r = inspect (buffer);
            dirty += r.nonFinite + r.subnormal;
            ++blocks;
        }
    });
    std::thread automation ([&]
    {
        juce::Random random (5);
        while (running)
        {
            // Normalised values arrive from this thread about every 300 microseconds, while the
            // audio thread is processing.
            host->parameter ("Position").setValueNotifyingHost (random.nextFloat());
            host->parameter ("MOD1Frequency").setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    juce::Random random (6);
    const auto end = juce::Time::getMillisecondCounter() + 1500;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // For 1.5 s the message thread also sets every parameter at random, racing both other
        // threads.
        setRandomParameters (*host, random);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The flag is cleared before both joins; each loop checks it, so both threads stop after their
    // current pass.
    running = false;
    audio.join();
    automation.join();
    // More than 10 blocks shows that the audio thread really ran alongside the parameter changes.
    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (dirty.load(), 0);
}
