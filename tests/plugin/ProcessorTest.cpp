/*
 * Checks the processor as a host sees it, and how parameter values reach dspChain. A value is
 * applied only by the next processBlock; the message-thread refresh never applies it. Also covers
 * how the LFO lines up with the host play head on the first block after prepare, and what each
 * channel layout does, compared sample by sample with a ReferenceChain. noiseBlock, process and
 * sameSamples let two processors be fed identical input and have their outputs compared exactly.
 */
#include <gtest/gtest.h>

#include "ParameterBroadcasts.h"
#include "PluginTestHelpers.h"

#include <memory>
#include <thread>

using namespace QuillfenTest;

namespace
{
// A given seed always gives the same samples, so two calls with one seed make identical inputs for
// two processors.
juce::AudioBuffer<float> noiseBlock (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 rng (seed);
    fillWithNoise (b, rng);
    return b;
}

void process (QuillfenAudioProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

// Exact float comparison: the outputs must match bit for bit, not just nearly.
bool sameSamples (const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

TEST (QuillfenProcessor, AnswersTheHostsQuestions)
{
    QuillfenAudioProcessor p;
    EXPECT_EQ (p.getName(), "Quillfen");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // There is one fixed program. Selecting program 3 or renaming program 0 changes nothing.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    p.changeProgramName (0, "Mine");
    EXPECT_EQ (p.getProgramName (0), "Default");
    // Before prepare the processor already reports two inputs and two outputs.
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    // The plugin entry point returns a new processor. unique_ptr takes ownership of it.
    std::unique_ptr<juce::AudioProcessor> fromEntry (createPluginFilter());
    EXPECT_NE (dynamic_cast<QuillfenAudioProcessor*> (fromEntry.get()), nullptr);
}

TEST (QuillfenProcessor, ConstructionLeavesTheChainAtTheParameterDefaults)
{
    QuillfenAudioProcessor p;
    const auto& fm = p.dspChain.filterModule;
    const auto& lfo = p.dspChain.modulator->lfo;
    // Matches the parameter defaults Vowel1 1, Vowel2 2 and depth 0. The LFO is also enabled and
    // the seek offset is 0.
    EXPECT_EQ (fm.getVowel1(), 1);
    EXPECT_EQ (fm.getVowel2(), 2);
    EXPECT_EQ (lfo.getDepth(), 0.0);
    EXPECT_TRUE (lfo.isEnabled());
    EXPECT_EQ (p.getLfoSeekOffset(), 0);
}

TEST (QuillfenProcessor, TheNextBlockHandsEveryParameterToTheChain)
{
    QuillfenAudioProcessor p;
    prepare (p, 2, 2);

    p.setParameterValue (p.vowel1Param, 4);
    p.setParameterValue (p.vowel2Param, 5);
    p.setParameterValue (p.positionParam, 0.25f);
    p.setParameterValue (p.mixParam, 0.75f);
    p.modModeParam->setValueNotifyingHost (0.0f);
    p.setParameterValue (p.airParam, 0.125f);
    p.setParameterValue (p.outputGainParam, 1.5f);
    p.mod1TempoSyncParam->setValueNotifyingHost (1.0f);
    p.mod1InvertParam->setValueNotifyingHost (1.0f);
    p.setParameterValue (p.mod1WaveParam, 3);
    p.setParameterValue (p.mod1DepthParam, 0.5f);
    p.setParameterValue (p.mod1FrequencyParam, 7.5f);
    p.setParameterValue (p.mod1PhaseParam, 90.0f);
    p.setParameterValue (p.mod1TempoNumeratorParam, 3);
    p.setParameterValue (p.mod1TempoDenominatorParam, 8);
    p.setParameterValue (p.env1AttackParam, 50.0f);
    p.setParameterValue (p.env1ReleaseParam, 400.0f);
    p.setParameterValue (p.env1AmountParam, -2.5f);

    const auto& fm = p.dspChain.filterModule;
    const auto& lfo = p.dspChain.modulator->lfo;
    const auto& env = p.dspChain.modulator->envelope;

    // The message thread's refresh never writes the chain: it changes with the
    // next block, without any message delivered.
    ASSERT_TRUE (deliverParameterChanges (p));
    EXPECT_EQ (fm.getVowel1(), 1);
    EXPECT_EQ (fm.getMix(), 1.0);

    // A block of zero samples is enough for the new values to reach the chain.
    applyPendingSettings (p);
    EXPECT_EQ (fm.getVowel1(), 4);
    EXPECT_EQ (fm.getVowel2(), 5);
    // Float parameters arrive as stored (snapped to 0.01 steps), widened.
    EXPECT_EQ (fm.getPosition(), (double) p.positionParam->get());
    EXPECT_EQ (fm.getMix(), (double) p.mixParam->get());
    EXPECT_FALSE (fm.getModMode());
    EXPECT_EQ (fm.getAir(), (double) p.airParam->get());
    // 0.125 snaps to the 0.01 step 0.13 before it reaches the chain.
    EXPECT_FLOAT_EQ ((float) fm.getAir(), 0.13f);
    EXPECT_EQ (fm.getOutputGain(), (double) p.outputGainParam->get());
    EXPECT_TRUE (lfo.isTempoSync());
    EXPECT_TRUE (lfo.isInverted());
    EXPECT_EQ (lfo.getWave(), 3);
    EXPECT_EQ (lfo.getDepth(), (double) p.mod1DepthParam->get());
    EXPECT_EQ (lfo.getFrequency(), (double) p.mod1FrequencyParam->get());
    EXPECT_EQ (lfo.getPhaseShift(), (double) p.mod1PhaseParam->get());
    EXPECT_EQ (lfo.getTempoNumerator(), 3.0);
    EXPECT_EQ (lfo.getTempoDenominator(), 8.0);
    EXPECT_EQ (env.getAttackTimeMs(), (double) p.env1AttackParam->get());
    EXPECT_EQ (env.getReleaseTimeMs(), (double) p.env1ReleaseParam->get());
    EXPECT_EQ (p.dspChain.modulator->getEnvAmount(), (double) p.env1AmountParam->get());
    EXPECT_FLOAT_EQ ((float) env.getAttackTimeMs(), 50.0f);
    EXPECT_FLOAT_EQ ((float) p.dspChain.modulator->getEnvAmount(), -2.5f);
    // Changing vowel 1 to 4 reloads its filters, as the new cutoff of filter 0 shows.
    EXPECT_EQ (fm.getVowel1Left().getFilter (0).getCutoff(), 450.0); // vowel O
}

TEST (QuillfenProcessor, DepthIsSnappedToItsStepsBeforeItReachesTheLfo)
{
    QuillfenAudioProcessor p;
    juce::AudioProcessorParameter& depth = *p.mod1DepthParam;

    // 0.004 on the 0 to 1 range snaps to 0, and 0.006 snaps to 0.01. The LFO must get the snapped
    // 0.01, widened to double.
    depth.setValueNotifyingHost (0.004f);
    EXPECT_EQ (p.mod1DepthParam->get(), 0.0f);
    depth.setValueNotifyingHost (0.006f);
    EXPECT_EQ (p.mod1DepthParam->get(), 0.01f);

    applyPendingSettings (p);
    EXPECT_EQ (p.dspChain.modulator->lfo.getDepth(), (double) 0.01f);
}

TEST (QuillfenProcessor, AfterConstructionTheOutputEqualsThatAfterARefreshWithDefaults)
{
    // Changing vowel 1 away and back leaves refreshed with a pending change, so its first block
    // applies every default. constructed has no pending change. Equal outputs therefore show that
    // construction already set up the chain like a full refresh.
    QuillfenAudioProcessor constructed, refreshed;
    // A change away and back: the first block applies every default.
    refreshed.setParameterValue (refreshed.vowel1Param, 4);
    refreshed.setParameterValue (refreshed.vowel1Param, 1);
    prepare (constructed, 2, 2);
    prepare (refreshed, 2, 2);

    // Both processors get the same seeded noise in each block, so the first sample that differs
    // fails the test and reports the block number.
    for (unsigned block = 0; block < 8; ++block)
    {
        auto a = noiseBlock (2, 512, block);
        auto b = noiseBlock (2, 512, block);
        process (constructed, a);
        process (refreshed, b);
        ASSERT_TRUE (sameSamples (a.getReadPointer (0), b.getReadPointer (0), 512)) << block;
        ASSERT_TRUE (sameSamples (a.getReadPointer (1), b.getReadPointer (1), 512)) << block;
    }
    EXPECT_EQ (constructed.getModulationOutput(), refreshed.getModulationOutput());
}

TEST (QuillfenProcessor, SwitchingToBlendReloadsVowelOneIntoItsFilters)
{
    QuillfenAudioProcessor p;
    prepare (p, 2, 2);
    // Depth 1 makes the LFO move things. With ModMode at its default (on), vowel 1's filters are
    // retuned at every sample.
    p.setParameterValue (p.mod1DepthParam, 1.0f);

    auto b = noiseBlock (2, 512, 1);
    process (p, b);
    const auto& vowel1 = p.dspChain.filterModule.getVowel1Left();
    EXPECT_NE (vowel1.getFilter (0).getCutoff(), 800.0) << "FREQ mode retunes vowel 1 per sample";

    // Turning ModMode off must reload vowel 1's fixed cutoffs, 800 and 1150 for vowel 1, in place
    // of the retuned ones.
    p.modModeParam->setValueNotifyingHost (0.0f);
    applyPendingSettings (p);
    EXPECT_EQ (vowel1.getFilter (0).getCutoff(), 800.0);
    EXPECT_EQ (vowel1.getFilter (1).getCutoff(), 1150.0);
}

// Each change is applied once, by the block that follows it: neither the
// message thread's refresh nor a block without a change applies the values
// again (that would reload vowel 1 in the middle of FREQ-mode playback).
TEST (QuillfenProcessor, AChangeIsAppliedOnceByTheNextBlock)
{
    QuillfenAudioProcessor p;
    prepare (p, 2, 2);
    p.setParameterValue (p.mod1DepthParam, 1.0f);
    auto b = noiseBlock (2, 512, 8);
    process (p, b);

    const auto& vowel1 = p.dspChain.filterModule.getVowel1Left().getFilter (0);
    // Holds the cutoff left by the first block. It may change only if the settings are applied
    // again.
    const auto retuned = vowel1.getCutoff();
    ASSERT_NE (retuned, 800.0);

    ASSERT_TRUE (deliverParameterChanges (p)); // the refresh for the change runs here
    // Zero samples are processed, so the cutoff could change only by reapplying the settings. It
    // must not.
    applyPendingSettings (p);
    EXPECT_EQ (vowel1.getCutoff(), retuned);

    // A change made on another thread is taken by the next block.
    std::thread ([&p] { p.setParameterValue (p.vowel1Param, 4); }).join();
    ASSERT_TRUE (deliverParameterChanges (p));
    EXPECT_EQ (vowel1.getCutoff(), retuned);
    applyPendingSettings (p);
    EXPECT_EQ (p.dspChain.filterModule.getVowel1(), 4);
    EXPECT_EQ (vowel1.getCutoff(), 450.0); // vowel O
}

TEST (QuillfenProcessor, ModulationOutputFollowsTheLastBlockAndPrepareResetsIt)
{
    QuillfenAudioProcessor p;
    prepare (p, 2, 2);
    p.setParameterValue (p.mod1DepthParam, 1.0f);

    // A 300-sample block with depth 1 gives a non-zero modulation output that mirrors the
    // modulator.
    auto b = noiseBlock (2, 300, 2);
    process (p, b);
    EXPECT_NE (p.getModulationOutput(), 0.0);
    EXPECT_EQ (p.getModulationOutput(), p.dspChain.modulator->getLastOutput());

    // The editor reads no stale position between prepare and the first block.
    p.prepareToPlay (48000.0, 512);
    // prepare clears the modulator's last output, so the editor reads 0 until the next block.
    EXPECT_EQ (p.dspChain.modulator->getLastOutput(), 0.0);
    EXPECT_EQ (p.getModulationOutput(), 0.0);

    // A one-sample silent block is enough for the output to follow the modulator again.
    juce::AudioBuffer<float> silence (2, 1);
    silence.clear();
    process (p, silence);
    EXPECT_EQ (p.getModulationOutput(), p.dspChain.modulator->getLastOutput());
}

//==============================================================================
namespace
{
// seekOffset is what getLfoSeekOffset should give. indexOffset is the seek plus the phase, both
// counted in table points.
struct SeekCase
{
    const char* what;
    bool tempoSync;
    double bpm;
    int numerator, denominator;
    double timeInSeconds;
    float phase;
    int seekOffset;
    int indexOffset;
};

// Called before prepare, so the first block, which computes the seek, sees these values.
void applyLfoParameters (QuillfenAudioProcessor& p, const SeekCase& c)
{
    p.mod1TempoSyncParam->setValueNotifyingHost (c.tempoSync ? 1.0f : 0.0f);
    p.setParameterValue (p.mod1TempoNumeratorParam, c.numerator);
    p.setParameterValue (p.mod1TempoDenominatorParam, c.denominator);
    p.setParameterValue (p.mod1PhaseParam, c.phase);
}
} // namespace

TEST (LfoHostAlignment, SeekAndIndexOffsetsFollowHostTimeAndPhase)
{
    // At 2 Hz, 0.125 s is 0.25 periods, which is 500 of 2000 points. Phase 90 adds 500, giving
    // 1000. -0.125 s gives -500. 3 s is six whole periods, giving 0. At 0.5 Hz, 0.125 s gives 125.
    // 2.5 s is 1.25 periods, giving 500. At 8 Hz, 0.0625 s is half a period, giving 1000. -500
    // plus 500 gives 0.
    const SeekCase cases[] = {
        { "2 Hz free, 0.125 s", false, 120, 1, 1, 0.125, 0, 500, 500 },
        { "phase 90", false, 120, 1, 1, 0.125, 90, 500, 1000 },
        { "phase 360 (read modulo 2000)", false, 120, 1, 1, 0.125, 360, 500, 2500 },
        { "pre-roll", false, 120, 1, 1, -0.125, 0, -500, -500 },
        { "a whole number of periods", false, 120, 1, 1, 3.0, 0, 0, 0 },
        { "free rate ignores the tempo", false, 60, 1, 1, 0.125, 0, 500, 500 },
        { "synced 120 bpm, 1/1 is 2 Hz", true, 120, 1, 1, 0.125, 0, 500, 500 },
        { "synced 60 bpm, 16/1 is held at 0.5 Hz", true, 60, 16, 1, 0.125, 0, 125, 125 },
        { "synced 0.5 Hz, 2.5 s", true, 60, 16, 1, 2.5, 0, 500, 500 },
        { "synced 240 bpm, 1/2 is 8 Hz", true, 240, 1, 2, 0.0625, 0, 1000, 1000 },
        // 500.75 table points: truncation, not rounding or flooring.
        { "fractional seek truncates", false, 120, 1, 1, 0.1251875, 0, 500, 500 },
        { "fractional pre-roll truncates toward zero", false, 120, 1, 1, -0.1251875, 0, -500, -500 },
        { "synced 0.5 Hz, fractional seek", true, 60, 16, 1, 2.50075, 0, 500, 500 },
        // 90.13 degrees are 500.72 table points.
        { "fractional phase truncates", false, 120, 1, 1, 0.125, 90.13f, 500, 1000 },
        { "fractional pre-roll and phase, each truncated", false, 120, 1, 1, -0.1251875, 90.13f, -500, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuillfenAudioProcessor p;
        FakePlayHead head;
        head.bpm = c.bpm;
        head.timeInSeconds = c.timeInSeconds;
        p.setPlayHead (&head);
        applyLfoParameters (p, c);
        prepare (p, 2, 2);

        // The first block after prepare computes the seek from the play head.
        auto b = noiseBlock (2, 64, 3);
        process (p, b);
        EXPECT_EQ (p.getLfoSeekOffset(), c.seekOffset);
        EXPECT_EQ (p.dspChain.modulator->lfo.getIndexOffset(), c.indexOffset);
        EXPECT_EQ (p.dspChain.modulator->lfo.getBpm(), c.bpm);
        // After the first block the LFO no longer asks for a seek calculation.
        EXPECT_FALSE (p.dspChain.modulator->lfo.needsSeekOffsetCalc);
        p.setPlayHead (nullptr);
    }
}

TEST (LfoHostAlignment, WithoutAPositionTheDefaultsStand)
{
    // Covers both having no play head and a play head that gives no position.
    for (const bool hasPlayHead : { false, true })
    {
        QuillfenAudioProcessor p;
        FakePlayHead head;
        head.available = false;
        p.setPlayHead (hasPlayHead ? &head : nullptr);
        prepare (p, 2, 2);
        p.setParameterValue (p.mod1PhaseParam, 180.0f);

        auto b = noiseBlock (2, 64, 4);
        process (p, b);
        // 120 bpm is the fallback tempo. Phase 180 is half of 2000 points, so the index is 1000
        // with a seek of 0.
        EXPECT_EQ (p.dspChain.modulator->lfo.getBpm(), 120.0);
        EXPECT_EQ (p.getLfoSeekOffset(), 0);
        EXPECT_EQ (p.dspChain.modulator->lfo.getIndexOffset(), 1000);
        p.setPlayHead (nullptr);
    }

    // A position without tempo or time gives 120 bpm and time 0 as well;
    // a time that is not a number seeks to 0.
    QuillfenAudioProcessor p;
    FakePlayHead head;
    head.bpm.reset();
    // No tempo and a NaN time: the seek must be 0 and the output must stay finite.
    head.timeInSeconds = std::numeric_limits<double>::quiet_NaN();
    p.setPlayHead (&head);
    prepare (p, 2, 2);
    auto b = noiseBlock (2, 64, 5);
    process (p, b);
    EXPECT_EQ (p.dspChain.modulator->lfo.getBpm(), 120.0);
    EXPECT_EQ (p.getLfoSeekOffset(), 0);
    EXPECT_TRUE (allFinite (b));
    p.setPlayHead (nullptr);
}

TEST (LfoHostAlignment, SeekIsComputedOnlyOnTheFirstBlockAfterPrepare)
{
    QuillfenAudioProcessor p;
    FakePlayHead head;
    head.timeInSeconds = 0.125;
    p.setPlayHead (&head);
    prepare (p, 2, 2);

    auto b = noiseBlock (2, 64, 6);
    process (p, b);
    EXPECT_EQ (p.getLfoSeekOffset(), 500);

    // Later blocks ignore the play head time.
    head.timeInSeconds = 0.3; // the host jumps: no realignment
    process (p, b);
    EXPECT_EQ (p.getLfoSeekOffset(), 500);
    EXPECT_EQ (p.dspChain.modulator->lfo.getIndexOffset(), 500);

    // 500 seek plus 500 for 90 degrees gives 1000.
    p.setParameterValue (p.mod1PhaseParam, 90.0f); // the phase follows on every block
    process (p, b);
    EXPECT_EQ (p.getLfoSeekOffset(), 500);
    EXPECT_EQ (p.dspChain.modulator->lfo.getIndexOffset(), 1000);

    // At 2 Hz, 0.3 s is 0.6 periods, which is 1200 points. Adding 500 for the phase gives 1700.
    p.prepareToPlay (48000.0, 512); // re-armed
    process (p, b);
    EXPECT_EQ (p.getLfoSeekOffset(), 1200);
    EXPECT_EQ (p.dspChain.modulator->lfo.getIndexOffset(), 1700);
    p.setPlayHead (nullptr);
}

TEST (LfoHostAlignment, EachInstanceKeepsItsOwnSeekOffset)
{
    // a keeps 500, from 0.125 s, even though its time moves on to 0.4. b is prepared again and
    // reads 0.05 s, which is 0.1 periods, giving 200. Neither instance changes the other's offset.
    QuillfenAudioProcessor a, b;
    FakePlayHead headA, headB;
    headA.timeInSeconds = 0.125;
    headB.timeInSeconds = 0.2;
    a.setPlayHead (&headA);
    b.setPlayHead (&headB);
    prepare (a, 2, 2);
    prepare (b, 2, 2);

    auto block = noiseBlock (2, 64, 7);
    process (a, block);
    process (b, block);
    headA.timeInSeconds = 0.4;
    process (a, block);
    b.prepareToPlay (48000.0, 512);
    headB.timeInSeconds = 0.05;
    process (b, block);
    process (a, block);

    EXPECT_EQ (a.getLfoSeekOffset(), 500);
    EXPECT_EQ (b.getLfoSeekOffset(), 200);
    a.setPlayHead (nullptr);
    b.setPlayHead (nullptr);
}

//==============================================================================
namespace
{
// A chain set up the way the processor sets up its own, as reference.
struct ReferenceChain
{
    // The settings match the parameter defaults, so this chain must give the same output as a
    // processor whose parameters were never changed.
    explicit ReferenceChain (double sampleRate)
    {
        chain.filterModule.setVowel1 (1);
        chain.filterModule.setVowel2 (2);
        chain.modulator->lfo.setDepth (0.0);
        chain.modulator->lfo.setEnabled (true);
        chain.reset();
        chain.setSampleRate (sampleRate);
    }
    QuillfenDSPChain chain;
};

struct LayoutResult
{
    juce::AudioBuffer<float> input, output;
};

// Runs three noise blocks through a processor with the given channel counts
// and a buffer of bufferChannels channels.
LayoutResult runLayout (int numIns, int numOuts, int bufferChannels)
{
    QuillfenAudioProcessor p;
    prepare (p, numIns, numOuts);
    // Each buffer holds 768 samples: three blocks of 256.
    LayoutResult r { juce::AudioBuffer<float> (bufferChannels, 3 * 256), juce::AudioBuffer<float> (bufferChannels, 3 * 256) };
    std::mt19937 rng (99);
    fillWithNoise (r.input, rng);

    for (int block = 0; block < 3; ++block)
    {
        juce::AudioBuffer<float> b (bufferChannels, 256);
        // Copies each block's slice of the input into a 256-sample buffer, processes it, then
        // copies it into output at the same offset.
        for (int ch = 0; ch < bufferChannels; ++ch)
            b.copyFrom (ch, 0, r.input, ch, block * 256, 256);
        process (p, b);
        for (int ch = 0; ch < bufferChannels; ++ch)
            r.output.copyFrom (ch, block * 256, b, ch, 0, 256);
    }
    return r;
}

// Processes in three 256-sample blocks, the same splits as runLayout, so the chain state carries
// from block to block the same way.
std::vector<float> referenceMono (const juce::AudioBuffer<float>& input, int channel)
{
    ReferenceChain ref (48000.0);
    std::vector<float> out (input.getReadPointer (channel), input.getReadPointer (channel) + input.getNumSamples());
    for (int block = 0; block < 3; ++block)
        ref.chain.process1in1out (out.data() + block * 256, 256);
    return out;
}

std::vector<float> channel (const juce::AudioBuffer<float>& b, int ch)
{
    return { b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples() };
}
} // namespace

TEST (ChannelLayouts, MonoOutputProcessesChannelZeroOnly)
{
    // With one input and one output, channel 0 is processed on its own.
    const auto mono = runLayout (1, 1, 1);
    EXPECT_EQ (channel (mono.output, 0), referenceMono (mono.input, 0));

    const auto stereoIn = runLayout (2, 1, 2);
    EXPECT_EQ (channel (stereoIn.output, 0), referenceMono (stereoIn.input, 0));
    // With two inputs and one output, only channel 0 is processed. Channel 1 keeps its input.
    EXPECT_EQ (channel (stereoIn.output, 1), channel (stereoIn.input, 1));
}

TEST (ChannelLayouts, MonoToStereoCopiesTheProcessedLeftChannel)
{
    const auto r = runLayout (1, 2, 2);
    EXPECT_EQ (channel (r.output, 0), referenceMono (r.input, 0));
    // The second output is a copy of the processed left channel.
    EXPECT_EQ (channel (r.output, 1), channel (r.output, 0));
}

TEST (ChannelLayouts, StereoProcessesBothChannelsTogether)
{
    const auto r = runLayout (2, 2, 2);
    ReferenceChain ref (48000.0);
    auto left = channel (r.input, 0), right = channel (r.input, 1);
    // Both channels pass through process2in2out together. left and right must differ, showing they
    // were not merely copied from each other.
    for (int block = 0; block < 3; ++block)
        ref.chain.process2in2out (left.data() + block * 256, right.data() + block * 256, 256);

    EXPECT_EQ (channel (r.output, 0), left);
    EXPECT_EQ (channel (r.output, 1), right);
    EXPECT_NE (left, right);
}

TEST (ChannelLayouts, NoInputGivesSilenceOnBothOutputs)
{
    const auto r = runLayout (0, 2, 2);
    // With no inputs both outputs are zero for all 768 samples.
    EXPECT_EQ (channel (r.output, 0), std::vector<float> (768, 0.0f));
    EXPECT_EQ (channel (r.output, 1), std::vector<float> (768, 0.0f));
}

TEST (ChannelLayouts, BuffersWithFewerChannelsThanTheLayoutAreProcessedAsFarAsTheyGo)
{
    for (const auto& [ins, outs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 0, 2 } })
    {
        SCOPED_TRACE (std::to_string (ins) + " in, " + std::to_string (outs) + " out");
        // The buffer has a single channel whatever the layout. Channel 0 is processed when there
        // is an input and silent when there is none.
        const auto one = runLayout (ins, outs, 1);
        if (ins > 0)
            EXPECT_EQ (channel (one.output, 0), referenceMono (one.input, 0));
        else
            EXPECT_EQ (channel (one.output, 0), std::vector<float> (768, 0.0f));

        QuillfenAudioProcessor p;
        prepare (p, ins, outs);
        // A buffer with no channels must go through processBlock without any access to samples.
        juce::AudioBuffer<float> none (0, 256);
        process (p, none); // nothing to touch, nothing to read
    }
}
