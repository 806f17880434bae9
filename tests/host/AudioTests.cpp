// Audio through the plug-in: rates, layouts, block sizes, activation and play head.
#include "HostTestSupport.h"

using namespace HostTests;

namespace
{
// One parameter set for the suite: the sample rate and the bus layout the plug-in is prepared
// with.
struct AudioCase
{
    double sampleRate;
    Layout layout;
};

// Builds the test name from the whole-number rate and the layout name, with dashes turned into
// underscores because gtest names take only letters, digits and underscores.
std::string caseName (const testing::TestParamInfo<AudioCase>& info)
{
    return std::to_string ((int) info.param.sampleRate) + "_" + layoutName (info.param.layout).replace ("-", "_").toStdString();
}

// Sizes run from 1 to 4096 and are mostly odd, so block boundaries land at unaligned positions all
// through the render.
const std::vector<int> raggedBlocks { 1, 480, 17, 4096, 2, 333, 64, 1023 };

// Fails the test on any NaN, infinity or subnormal sample that inspect finds in any channel.
void expectClean (const juce::AudioBuffer<float>& out)
{
    const auto report = inspect (out);
    EXPECT_EQ (report.nonFinite, 0);
    EXPECT_EQ (report.subnormal, 0);
}

class AudioThroughHost : public testing::TestWithParam<AudioCase> {};
} // namespace

// Every block partition gives the same audio as 512-sample blocks: the plug-in
// keeps no state that depends on where a block ends.
TEST_P (AudioThroughHost, AnyBlockSizeGivesTheSameCleanOutput)
{
    const auto [rate, layout] = GetParam();
    auto host = loadPlugin (rate);
    ASSERT_NE (host, nullptr);
    setBusySettings (*host);
    host->applyParameterChanges();

    // A quarter second of input, for example 11025 samples at 44100 Hz or 24000 at 96000 Hz.
    const auto input = makeSawChord (rate, channelsFor (layout), (int) (rate * 0.25));
    const auto reference = renderFresh (*host, input, rate, layout);
    // Mono gives one output channel; monoToStereo and stereo both give two.
    ASSERT_EQ (host->numOutputChannels(), layout == Layout::mono ? 1 : 2);
    expectClean (reference);
    // An RMS above 0.01 shows the plug-in produced signal rather than silence. The next check
    // shows the output is not the input passed through unchanged.
    EXPECT_GT (inspect (reference).rms, 0.01);
    EXPECT_GT (maxDifference (reference, input), 0.01f); // it filters

    // Mono-to-stereo must copy one processed channel to both outputs, so the two channels are
    // compared for exact equality, sample by sample.
    if (layout == Layout::monoToStereo)
    {
        for (int i = 0; i < reference.getNumSamples(); ++i)
            ASSERT_EQ (reference.getSample (0, i), reference.getSample (1, i)) << "sample " << i;
    }

    // These cover single-sample blocks, small blocks, blocks larger than the reference's, and the
    // ragged mix.
    const std::vector<std::vector<int>> partitions { { 1 }, { 64 }, { 4096 }, raggedBlocks };
    for (const auto& blocks : partitions)
    {
        SCOPED_TRACE ("first block " + std::to_string (blocks.front()) + ", " + std::to_string (blocks.size()) + " sizes");
        const auto out = renderFresh (*host, input, rate, layout, blocks);
        expectClean (out);
        // The 1e-6 tolerance allows only rounding-level differences, so any state tied to block
        // edges would show.
        EXPECT_LT (maxDifference (out, reference), 1.0e-6f);
    }
}

// Three rates times three layouts gives nine instantiations.
INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, AudioThroughHost,
                          testing::Values (AudioCase { 44100.0, Layout::mono }, AudioCase { 44100.0, Layout::monoToStereo }, AudioCase { 44100.0, Layout::stereo },
                                           AudioCase { 48000.0, Layout::mono }, AudioCase { 48000.0, Layout::monoToStereo }, AudioCase { 48000.0, Layout::stereo },
                                           AudioCase { 96000.0, Layout::mono }, AudioCase { 96000.0, Layout::monoToStereo }, AudioCase { 96000.0, Layout::stereo }),
                          caseName);

TEST (Audio, DecayIntoSilenceLeavesNoSubnormals)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    setBusySettings (*host);
    // A long release keeps the envelope decaying for a long stretch after the burst. That is where
    // recursive filters can drift into subnormal values.
    host->setFromText ("ENV1Release", "10000");
    host->applyParameterChanges();

    // The input is three seconds long: 4800 samples of a 100-sample-period square wave at ±0.8,
    // then silence for the remaining 139200 samples.
    juce::AudioBuffer<float> input (2, 48000 * 3);
    input.clear();
    for (int i = 0; i < 4800; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, i % 100 < 50 ? 0.8f : -0.8f);

    const auto out = renderFresh (*host, input, 48000.0);
    expectClean (out);
}

TEST (Audio, NoInputBusProcessesSilence)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    // The saw left in the buffer means a peak of exactly zero can come only from the input being
    // ignored.
    auto input = makeSawChord (48000.0, 2, 4800); // must be cleared by the host and the plug-in
    const auto out = renderFresh (*host, input, 48000.0, Layout::noInput);
    EXPECT_EQ (host->numInputChannels(), 0);
    EXPECT_EQ (host->numOutputChannels(), 2);
    expectClean (out);
    EXPECT_EQ (inspect (out).peak, 0.0f);
}

TEST (Audio, PrepareAgainWithoutReleaseKeepsWorking)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    setBusySettings (*host);
    host->applyParameterChanges();

    const auto input48 = makeSawChord (48000.0, 2, 9600);
    const auto first = renderFresh (*host, input48, 48000.0);

    // As hosts do on a rate or block size change: prepareToPlay straight away, twice.
    for (const auto& [rate, block] : { std::pair { 96000.0, 256 }, std::pair { 48000.0, 1024 } })
    {
        // The play-head time is rewound before each prepare, so each render starts from time zero.
        host->playHead().setTimeInSamples (0);
        host->instance().prepareToPlay (rate, block);
        auto buffer = makeSawChord (rate, 2, 9600);
        // The buffer is processed in place in blocks of the size just prepared, then inspected.
        host->processInBlocks (buffer, { block });
        expectClean (buffer);
        EXPECT_GT (inspect (buffer).rms, 0.01);
    }

    // The last prepare reset the plug-in: the same input gives the first output again.
    host->playHead().setTimeInSamples (0);
    host->instance().prepareToPlay (48000.0, 512);
    // A copy is made because processInBlocks overwrites its buffer, and input48 must stay the
    // clean input.
    juce::AudioBuffer<float> again (input48);
    host->processInBlocks (again, { 512 });
    EXPECT_LT (maxDifference (again, first), 1.0e-6f);
}

TEST (Audio, BusLayoutChangesAndBack)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    setBusySettings (*host);
    host->applyParameterChanges();

    const auto stereoIn = makeSawChord (48000.0, 2, 4800);
    const auto reference = renderFresh (*host, stereoIn, 48000.0, Layout::stereo);

    // Stereo comes back three times, each after a different layout. Matching the reference each
    // time shows that no layout change leaves state behind.
    for (auto layout : { Layout::mono, Layout::stereo, Layout::noInput, Layout::stereo, Layout::monoToStereo, Layout::mono, Layout::stereo })
    {
        SCOPED_TRACE (layoutName (layout));
        // The input's channel count follows the layout, for example one channel for mono.
        const auto out = renderFresh (*host, makeSawChord (48000.0, channelsFor (layout), 4800), 48000.0, layout);
        EXPECT_EQ (host->numOutputChannels(), layout == Layout::mono ? 1 : 2);
        expectClean (out);

        if (layout == Layout::stereo)
        {
            EXPECT_LT (maxDifference (out, reference), 1.0e-6f);
        }
    }
}

// The LFO takes its phase from the host's time on the first block and its rate
// from the host's tempo when synced.
TEST (Audio, LfoFollowsPlayHeadTempoAndTime)
{
    constexpr double rate = 48000.0;
    auto host = loadPlugin (rate);
    ASSERT_NE (host, nullptr);
    const auto input = makeSawChord (rate, 2, 24000);

    struct Setting { bool sync; double bpm; const char* frequency; const char* phase; double startSeconds; };
    const auto render = [&] (const Setting& s)
    {
        // A depth of 1 makes the LFO fully audible, so differences in its phase or rate show in
        // the output.
        host->setFromText ("MOD1Depth", "1");
        host->setFromText ("MOD1TempoSync", s.sync ? "1" : "0");
        host->setFromText ("MOD1Frequency", s.frequency);
        host->setFromText ("MOD1Phase", s.phase);
        host->playHead().setBpm (s.bpm);
        host->applyParameterChanges();
        // The start time is given in samples, for example 0.125 s × 48000 = 6000.
        return renderFresh (*host, input, rate, Layout::stereo, { 512 }, (juce::int64) (s.startSeconds * rate));
    };

    // When same is set, the two renders must match closely; otherwise they must clearly differ.
    struct Pair { const char* what; Setting a, b; bool same; };
    const Pair pairs[] = {
        // 2 Hz: a host time of 0.125 s is a quarter period, the same as a phase of 90 degrees.
        { "seek equals phase",        { false, 120, "2", "0", 0.125 }, { false, 120, "2", "90", 0.0 }, true },
        { "a whole period later",     { false, 120, "2", "0", 1.5 },   { false, 120, "2", "0", 0.0 },  true },
        { "time moves the phase",     { false, 120, "2", "0", 0.125 }, { false, 120, "2", "0", 0.0 },  false },
        // Synced 1/1 at 120 bpm is 2 Hz, at 60 bpm 1 Hz.
        { "synced 120 bpm is 2 Hz",   { true, 120, "7", "0", 0.0 },    { false, 99, "2", "0", 0.0 },   true },
        { "synced 60 bpm is 1 Hz",    { true, 60, "7", "0", 0.0 },     { false, 99, "1", "0", 0.0 },   true },
        { "tempo moves synced rate",  { true, 60, "7", "0", 0.0 },     { true, 120, "7", "0", 0.0 },   false },
        { "free rate ignores tempo",  { false, 60, "3", "0", 0.0 },    { false, 140, "3", "0", 0.0 },  true },
        { "synced seek at 60 bpm",    { true, 60, "7", "0", 0.25 },    { true, 60, "7", "90", 0.0 },   true },
    };

    for (const auto& p : pairs)
    {
        SCOPED_TRACE (p.what);
        const auto a = render (p.a);
        const auto b = render (p.b);
        // The gap between the 1e-5 and 1e-3 thresholds keeps a near-miss from counting as either a
        // match or a difference.
        if (p.same)
            EXPECT_LT (maxDifference (a, b), 1.0e-5f);
        else
            EXPECT_GT (maxDifference (a, b), 1.0e-3f);
    }
}
