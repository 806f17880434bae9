/*
 * Checks a wavetable LFO that walks a 2000-point table once per cycle. Each getNextOutput call
 * first advances a fractional position by 2000 × rate / sample rate, wrapping into [0, 2000). It
 * then reads the table at the truncated position plus an index offset, wrapped again, and scales
 * the value by depth and an optional sign flip. The rate comes from a free frequency or from bpm
 * and a numerator/denominator, held within 0.5–20 Hz. Wave selection from a shared table
 * singleton, disabled output, reset and setters that clamp or ignore non-finite values are also
 * covered.
 */
#include "dsp/OndularLFO.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

using CLCore::Ondular::OndularLFO;
using CLCore::Ondular::WaveTables;
using Wave = CLCore::Ondular::Parameters::WaveParameter;

namespace
{
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Start of the shared table for a wave number, taken from the same singleton the LFO reads.
const double* table (int wave) { return WaveTables::getInstance().table (wave); }

// An LFO is disabled by default, so this enables it before setting wave and depth.
OndularLFO makeRunningLFO (int wave = Wave::SAW, double depth = 1.0)
{
    OndularLFO lfo;
    lfo.setEnabled (true);
    lfo.setWave (wave);
    lfo.setDepth (depth);
    return lfo;
}
} // namespace

TEST (OndularLFO, ConstructedWithTheDefaults)
{
    const OndularLFO lfo;
    EXPECT_EQ (lfo.getWave(), Wave::SINE);
    EXPECT_EQ (lfo.getWaveTable(), WaveTables::getInstance().sineTable);
    EXPECT_EQ (lfo.getIndexOffset(), 0);
    EXPECT_FALSE (lfo.isEnabled());
    EXPECT_FALSE (lfo.isTempoSync());
    EXPECT_TRUE (lfo.indexOffsetEnabled);
    EXPECT_FALSE (lfo.isInverted());
    EXPECT_TRUE (lfo.needsSeekOffsetCalc);
    EXPECT_EQ (lfo.getTempoNumerator(), 1.0);
    EXPECT_EQ (lfo.getTempoDenominator(), 1.0);
    EXPECT_EQ (lfo.getFrequency(), 2.0);
    EXPECT_EQ (lfo.getFreqMod(), 0.0);
    EXPECT_EQ (lfo.getDepth(), 0.5);
    EXPECT_EQ (lfo.getDepthMod(), 0.0);
    EXPECT_EQ (lfo.phaseShift, 0.0);
    EXPECT_EQ (lfo.getSampleRate(), 44100.0);
    EXPECT_EQ (lfo.getBpm(), 0.0);
    EXPECT_EQ (lfo.getTablePosition(), 0.0);
    EXPECT_EQ (lfo.getLastOutput(), 0.0);
}

TEST (OndularLFO, AdvancesTwoThousandPointsPerCycle)
{
    // 2000 × 2 / 44100 ≈ 0.0907 points per sample; 20 Hz gives ten times that, and 0.5 Hz at 48
    // kHz gives 2000/96000.
    const struct
    {
        double sampleRate, frequency, step;
    } cases[] = { { 44100.0, 2.0, 0.09070294784580499 }, { 44100.0, 20.0, 0.9070294784580499 }, { 48000.0, 0.5, 2000.0 / 96000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, rate " << c.frequency);
        OndularLFO lfo;
        lfo.setSampleRate (c.sampleRate);
        lfo.setFrequency (c.frequency);
        lfo.getNextOutput (0.0);
        EXPECT_DOUBLE_EQ (lfo.getTablePosition(), c.step);

        // After one period the position is back at the start; it stays in [0, 2000).
        const int period = (int) std::lround (c.sampleRate / c.frequency);
        for (int n = 1; n < period; ++n)
        {
            lfo.getNextOutput (0.0);
            ASSERT_GE (lfo.getTablePosition(), 0.0);
            ASSERT_LT (lfo.getTablePosition(), 2000.0);
        }
        const double p = lfo.getTablePosition();
        // After sampleRate/frequency samples (22050, 2205 or 96000) the accumulated position is
        // within 1e-6 of 0 or of 2000, depending on which side of the wrap rounding left it.
        EXPECT_LT (std::min (p, 2000.0 - p), 1e-6);
    }
}

TEST (OndularLFO, RateFromFrequencyOrTempoIsHeldWithinTheFreeRange)
{
    // The synced rate is bpm/60 × denominator / numerator, then held within 0.5–20 Hz. At 120 bpm,
    // 1/1 gives 2 Hz, 3/4 gives 8/3, 1/32 gives 64 clamped to 20, and 16/1 gives 0.125 clamped to
    // 0.5. 0 bpm gives 0.5. A numerator of 17 clamps to 16, and 0/40 clamps to 1/32, giving 48 and
    // then 20. Free rates 0.1 and 25 clamp to 0.5 and 20.
    const struct
    {
        bool sync;
        double bpm;
        int numerator, denominator;
        double frequency, expected;
    } cases[] = {
        { true, 120.0, 1, 1, 2.0, 2.0 },        { true, 120.0, 16, 1, 2.0, 0.5 },   { true, 120.0, 1, 32, 2.0, 20.0 },
        { true, 120.0, 3, 4, 2.0, 8.0 / 3.0 },  { true, 0.0, 1, 1, 2.0, 0.5 },      { true, 90.0, 0, 40, 2.0, 20.0 },
        { true, 120.0, 17, 1, 2.0, 0.5 },       { false, 120.0, 1, 32, 0.1, 0.5 },  { false, 0.0, 1, 1, 25.0, 20.0 },
        { false, 0.0, 1, 1, 7.25, 7.25 },
    };

    for (const auto& c : cases)
    {
        OndularLFO lfo;
        lfo.setTempoSync (c.sync);
        lfo.setBpm (c.bpm);
        lfo.setTempoNumerator (c.numerator);
        lfo.setTempoDenominator (c.denominator);
        lfo.setFrequency (c.frequency);
        EXPECT_DOUBLE_EQ (lfo.calcFrequency (0.0), c.expected)
            << (c.sync ? "sync " : "free ") << c.bpm << " bpm " << c.numerator << "/" << c.denominator << " " << c.frequency;
        EXPECT_GE (lfo.getTempoNumerator(), 1.0);
        EXPECT_LE (lfo.getTempoNumerator(), 16.0);
        EXPECT_GE (lfo.getTempoDenominator(), 1.0);
        EXPECT_LE (lfo.getTempoDenominator(), 32.0);

        // The clamped rate is the one the position advances with.
        lfo.getNextOutput (0.0);
        EXPECT_DOUBLE_EQ (lfo.getTablePosition(), 2000.0 / (44100.0 / c.expected));
    }
}

TEST (OndularLFO, ReadsTheTableAtTruncatedPositionPlusWrappedOffset)
{
    struct Case
    {
        int offset;
        int steps; // steps of 0.0907 points from reset
        int expectedIndex;
    };
    // 12 steps reach position 1.088, truncated to 1, so offset 3999 gives 4000, wrapped to 0, and
    // offset 2000 gives 1. 23 steps reach 2.086, so 1998 + 2 wraps to 0. Offsets −1 and −2001 both
    // give 1999, and INT_MAX and INT_MIN reduce to 1647 and 352.
    const Case cases[] = {
        { 0, 1, 0 },         { -1, 1, 1999 },     { -2001, 1, 1999 },   { 3999, 12, 0 },       { 500, 1, 500 },
        { 2000, 12, 1 },     { -4000, 1, 0 },     { INT_MAX, 1, 1647 }, { INT_MIN, 1, 352 },   { 1998, 23, 0 },
    };

    for (int wave : { (int) Wave::SQUARE, (int) Wave::SAW })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "wave " << wave << " offset " << c.offset);
            auto lfo = makeRunningLFO (wave, 0.75);
            lfo.setIndexOffset (c.offset);
            double out = 0.0;
            for (int n = 0; n < c.steps; ++n)
                out = lfo.getNextOutput (0.0);
            // The output is exactly depth times the table value at the traced index.
            EXPECT_EQ (out, 0.75 * table (wave)[c.expectedIndex]);
            EXPECT_EQ (lfo.getLastOutput(), out);
        }
}

TEST (OndularLFO, ReadsAfterThisSamplesAdvance)
{
    // 2 Hz at 2000 Hz sample rate: two points per sample.
    auto lfo = makeRunningLFO (Wave::SAW);
    lfo.setSampleRate (2000.0);
    // Getting table[2] rather than table[0] on the first call shows the position is advanced
    // before the read.
    EXPECT_EQ (lfo.getNextOutput (0.0), table (Wave::SAW)[2]);
    EXPECT_EQ (lfo.getNextOutput (0.0), table (Wave::SAW)[4]);
}

TEST (OndularLFO, DepthAndInvertScaleTheTable)
{
    const struct
    {
        double depth;
        bool invert;
        double expected;
    } cases[] = { { 1.0, false, 1.0 }, { 1.0, true, -1.0 }, { 0.0, false, 0.0 }, { 0.3, true, -0.3 }, { 2.0, false, 1.0 }, { -1.0, false, 0.0 } };

    for (const auto& c : cases)
    {
        // Depth 2.0 clamps to 1 and −1.0 clamps to 0, and invert flips the sign, so depth 0.3
        // inverted gives −0.3.
        auto lfo = makeRunningLFO (Wave::SINE, c.depth);
        lfo.setInvert (c.invert);
        // Run the sine to its peak: truncated position 500.
        double out = 0.0;
        // Index 500 is a quarter of the 2000-point cycle, where the sine table reaches the 1.0
        // expected at full depth.
        while ((int) lfo.getTablePosition() != 500)
            out = lfo.getNextOutput (0.0);
        EXPECT_DOUBLE_EQ (out, c.expected) << "depth " << c.depth << (c.invert ? " inverted" : "");
    }
}

TEST (OndularLFO, OutputStaysWithinUnitRangeForEveryShape)
{
    // One 20 Hz cycle is 2205 samples at 44.1 kHz. Each shape must stay within ±1 and reach beyond
    // ±0.9.
    for (int wave = 1; wave <= 4; ++wave)
    {
        auto lfo = makeRunningLFO (wave);
        lfo.setFrequency (20.0);
        double lo = 0.0, hi = 0.0;
        for (int n = 0; n < 2205; ++n) // one full cycle
        {
            const double y = lfo.getNextOutput (0.0);
            lo = std::min (lo, y);
            hi = std::max (hi, y);
        }
        EXPECT_GE (lo, -1.0) << wave;
        EXPECT_LE (hi, 1.0) << wave;
        EXPECT_LT (lo, -0.9) << wave;
        EXPECT_GT (hi, 0.9) << wave;
    }
}

TEST (OndularLFO, SetWaveClampsAndSelectsTheTable)
{
    const struct
    {
        int requested, wave;
        const double* start;
    } cases[] = {
        { 0, Wave::SINE, WaveTables::getInstance().sineTable },          { 1, Wave::SINE, WaveTables::getInstance().sineTable },
        { 2, Wave::SQUARE, WaveTables::getInstance().squareTable },      { 3, Wave::SAW, WaveTables::getInstance().sawTable },
        { 4, Wave::SIDECHAIN, WaveTables::getInstance().sidechainTable }, { 7, Wave::SIDECHAIN, WaveTables::getInstance().sidechainTable },
    };
    // Requests below 1 clamp to SINE and above 4 to SIDECHAIN, and the table pointer follows the
    // clamped wave.
    OndularLFO lfo;
    for (const auto& c : cases)
    {
        lfo.setWave (c.requested);
        EXPECT_EQ (lfo.getWave(), c.wave) << c.requested;
        EXPECT_EQ (lfo.getWaveTable(), c.start) << c.requested;
    }
}

TEST (OndularLFO, DisabledOutputsZeroButKeepsItsPhase)
{
    auto reference = makeRunningLFO (Wave::SQUARE);
    auto lfo = makeRunningLFO (Wave::SQUARE);
    // While disabled, each output is exactly 0 but the position keeps advancing. After
    // re-enabling, the output matches a reference that ran enabled all along, and the last check
    // rules out a restart at index 0.
    lfo.setEnabled (false);
    for (int n = 0; n < 3000; ++n)
    {
        reference.getNextOutput (0.0);
        ASSERT_EQ (lfo.getNextOutput (0.0), 0.0);
    }
    lfo.setEnabled (true);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (lfo.getNextOutput (0.0), reference.getNextOutput (0.0));
    EXPECT_NE (lfo.getLastOutput(), lfo.getDepth() * table (Wave::SQUARE)[0]);
}

TEST (OndularLFO, IgnoresItsInputWithoutAModulationSource)
{
    // With frequency and depth modulation at their default 0, inputs up to ±100 must give output
    // identical to an LFO fed 0.
    auto a = makeRunningLFO (Wave::SIDECHAIN, 0.6);
    auto b = makeRunningLFO (Wave::SIDECHAIN, 0.6);
    std::mt19937 rng (1);
    std::uniform_real_distribution<double> dist (-100.0, 100.0);
    for (int n = 0; n < 5000; ++n)
        ASSERT_EQ (a.getNextOutput (dist (rng)), b.getNextOutput (0.0));
}

TEST (OndularLFO, ResetRestartsPhaseAndOffsetOnly)
{
    auto lfo = makeRunningLFO (Wave::SQUARE, 0.8);
    lfo.setFrequency (5.0);
    lfo.setTempoSync (true);
    lfo.setBpm (140.0);
    lfo.setTempoNumerator (3);
    lfo.setTempoDenominator (8);
    lfo.setInvert (true);
    lfo.setPhaseShift (90.0);
    lfo.setIndexOffset (321);
    lfo.needsSeekOffsetCalc = false;
    for (int n = 0; n < 777; ++n)
        lfo.getNextOutput (0.0);
    ASSERT_NE (lfo.getLastOutput(), 0.0);

    // reset restores position, index offset and the seek flag, and every setting stays. 140 bpm at
    // 3/8 gives about 6.22 Hz, a step of about 0.28 points, so the first read truncates to index
    // 0.
    lfo.reset();
    EXPECT_TRUE (lfo.needsSeekOffsetCalc);
    EXPECT_EQ (lfo.getIndexOffset(), 0);
    EXPECT_EQ (lfo.getTablePosition(), 0.0);
    EXPECT_EQ (lfo.getLastOutput(), 0.0);

    EXPECT_EQ (lfo.getWave(), Wave::SQUARE);
    EXPECT_EQ (lfo.getDepth(), 0.8);
    EXPECT_EQ (lfo.getFrequency(), 5.0);
    EXPECT_TRUE (lfo.isTempoSync());
    EXPECT_EQ (lfo.getBpm(), 140.0);
    EXPECT_EQ (lfo.getTempoNumerator(), 3.0);
    EXPECT_EQ (lfo.getTempoDenominator(), 8.0);
    EXPECT_TRUE (lfo.isInverted());
    EXPECT_TRUE (lfo.isEnabled());
    EXPECT_EQ (lfo.phaseShift, 90.0);

    // A step shorter than one point reads the table at the offset, index 0.
    EXPECT_EQ (lfo.getNextOutput (0.0), -0.8 * table (Wave::SQUARE)[0]);
}

TEST (OndularLFO, SettersClampAndIgnoreNonFiniteValues)
{
    auto lfo = makeRunningLFO (Wave::SAW, 0.4);
    // The phase shift clamps to [0, 360].
    lfo.setPhaseShift (-30.0);
    EXPECT_EQ (lfo.phaseShift, 0.0);
    lfo.setPhaseShift (400.0);
    EXPECT_EQ (lfo.phaseShift, 360.0);
    lfo.setPhaseShift (45.0);
    lfo.setFrequency (3.0);
    lfo.setBpm (100.0);
    lfo.setSampleRate (48000.0);
    for (int n = 0; n < 10; ++n)
        lfo.getNextOutput (0.0);
    const double position = lfo.getTablePosition();

    // Each setter ignores NaN and ±infinity, setSampleRate also ignores zero and negative rates,
    // and none of these calls moves the position.
    for (double bad : { nanValue, inf, -inf })
    {
        lfo.setDepth (bad);
        lfo.setFrequency (bad);
        lfo.setPhaseShift (bad);
        lfo.setBpm (bad);
        lfo.setSampleRate (bad);
    }
    lfo.setSampleRate (0.0);
    lfo.setSampleRate (-44100.0);

    EXPECT_EQ (lfo.getDepth(), 0.4);
    EXPECT_EQ (lfo.getFrequency(), 3.0);
    EXPECT_EQ (lfo.phaseShift, 45.0);
    EXPECT_EQ (lfo.getBpm(), 100.0);
    EXPECT_EQ (lfo.getSampleRate(), 48000.0);
    EXPECT_EQ (lfo.getTablePosition(), position);

    const double y = lfo.getNextOutput (0.0);
    EXPECT_TRUE (std::isfinite (y));
    // The next step uses the kept 3 Hz at 48 kHz: 2000 × 3 / 48000 = 0.125 points.
    EXPECT_DOUBLE_EQ (lfo.getTablePosition(), position + 2000.0 / (48000.0 / 3.0));
}

TEST (OndularLFO, SampleRateChangeKeepsThePhase)
{
    auto lfo = makeRunningLFO();
    for (int n = 0; n < 100; ++n)
        lfo.getNextOutput (0.0);
    const double position = lfo.getTablePosition();
    // The position is kept; only the next step uses the new rate, 2000 × 2 / 96000 ≈ 0.0417
    // points.
    lfo.setSampleRate (96000.0);
    EXPECT_EQ (lfo.getTablePosition(), position);
    lfo.getNextOutput (0.0);
    EXPECT_DOUBLE_EQ (lfo.getTablePosition(), position + 2000.0 / (96000.0 / 2.0));
}
