/*
 * Checks a float soft-knee compressor. For each sample it smooths a gain reduction in decibels
 * toward a static-curve target, using attack or release coefficients, and multiplies the sample by
 * the matching linear gain. configureAsLimiter applies the limiter settings most tests use, and
 * runConstant processes a constant block in place. The tests trace coefficients, the curve below,
 * inside and above the knee, release, upward mode, resets on rate or direction changes, empty
 * blocks and non-finite samples.
 */
#include "dsp/SimpleCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Compressor = CLCore::SimpleCompressor::SimpleCompressor<float>;
using Direction = Compressor::Direction;
namespace CompParams = CLCore::SimpleCompressor::Parameters;

namespace
{
// The output limiter's configuration.
void configureAsLimiter (Compressor& c)
{
    c.setDirection (Direction::DOWNWARD);
    c.setAttack (2.0);
    c.setRelease (100.0);
    // The threshold setter clamps 2.0 to the 0 dB ceiling, so the limiter works at 0 dB, as the
    // rate-change test reads back.
    c.setThreshold (2.0);
    c.setRatio (8.0);
    c.setKnee (6.0);
}

// Runs a constant input through the compressor; returns the last output.
float runConstant (Compressor& c, float x, int count)
{
    std::vector<float> block ((size_t) count, x);
    c.process1in1out (block.data(), block.size());
    return block.back();
}
} // namespace

TEST (CompressorParameters, DefinitionsClampToTheirRanges)
{
    struct Case
    {
        const char* name;
        const ParameterDefinition::RangedParameter<double>& def;
        double in, expected;
    };
    // The ranges are attack 0.1–500 ms, release 1–5000 ms, threshold −60 to 0 dB, ratio 1–30 and
    // knee 1–10 dB.
    const Case cases[] = {
        { "ATTACK_MS", CompParams::ATTACK_MS, 0.0, 0.1 },     { "ATTACK_MS", CompParams::ATTACK_MS, 500.0, 500.0 },
        { "ATTACK_MS", CompParams::ATTACK_MS, 600.0, 500.0 }, { "RELEASE_MS", CompParams::RELEASE_MS, 0.5, 1.0 },
        { "RELEASE_MS", CompParams::RELEASE_MS, 5000.0, 5000.0 }, { "RELEASE_MS", CompParams::RELEASE_MS, 9e9, 5000.0 },
        { "THRESHOLD", CompParams::THRESHOLD, 2.0, 0.0 },     { "THRESHOLD", CompParams::THRESHOLD, -60.0, -60.0 },
        { "THRESHOLD", CompParams::THRESHOLD, -80.0, -60.0 }, { "RATIO", CompParams::RATIO, 0.5, 1.0 },
        { "RATIO", CompParams::RATIO, 8.0, 8.0 },             { "RATIO", CompParams::RATIO, 31.0, 30.0 },
        { "KNEE", CompParams::KNEE, 0.0, 1.0 },               { "KNEE", CompParams::KNEE, 6.0, 6.0 },
        { "KNEE", CompParams::KNEE, 20.0, 10.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.def.clamp (c.in), c.expected) << c.name << " " << c.in;
}

TEST (SimpleCompressor, ConstructionAndSettersClamp)
{
    Compressor c;
    EXPECT_EQ (c.getDirection(), Direction::DOWNWARD);
    EXPECT_EQ (static_cast<int> (Direction::DOWNWARD), 1);
    EXPECT_EQ (c.getSampleRate(), 44100.0);
    EXPECT_EQ (c.getAttack(), 10.0);
    EXPECT_EQ (c.getRelease(), 100.0);
    EXPECT_EQ (c.getThreshold(), 0.0);
    EXPECT_EQ (c.getRatio(), 2.0);
    EXPECT_EQ (c.getKnee(), 2.0);
    EXPECT_EQ (c.getGainReduction(), 0.0f);
    EXPECT_EQ (c.getGain(), 0.0f);
    // 4.605170185988091 is ln 100, and 441 is the 10 ms default attack in samples at 44.1 kHz, so
    // the coefficient raised to 441 is 0.01.
    EXPECT_DOUBLE_EQ (c.getAttackCoef(), std::exp (-4.605170185988091 / 441.0));

    c.setThreshold (2.0);
    c.setRatio (0.5);
    c.setKnee (20.0);
    c.setAttack (0.0);
    c.setRelease (0.0);
    EXPECT_EQ (c.getThreshold(), 0.0);
    EXPECT_EQ (c.getRatio(), 1.0);
    EXPECT_EQ (c.getKnee(), 10.0);
    EXPECT_EQ (c.getAttack(), 0.1);
    EXPECT_EQ (c.getRelease(), 1.0);
}

TEST (SimpleCompressor, LimiterCoefficients)
{
    Compressor c;
    configureAsLimiter (c);
    // By the same rule, 2 ms is 88.2 samples, giving exp(−ln 100 / 88.2) ≈ 0.94913. 100 ms is 4410
    // samples, giving about 0.998956.
    EXPECT_NEAR (c.getAttackCoef(), 0.9491268579601786, 1e-15);
    EXPECT_NEAR (c.getReleaseCoef(), 0.9989562887678463, 1e-15);
}

TEST (SimpleCompressor, LimiterAtZeroDecibels)
{
    Compressor c;
    configureAsLimiter (c);

    float x = 1.0f;
    c.process1in1out (&x, 1);
    // One attack step covers (1 − 0.94913) of the 0.65625 dB target, about 0.0334 dB, and
    // 10^(−0.0334/20) ≈ 0.996164. With input 1 the output equals the gain.
    EXPECT_NEAR (c.getGain(), 0.996164f, 1e-6f);
    EXPECT_FLOAT_EQ (x, c.getGain());

    runConstant (c, 1.0f, 44100);
    EXPECT_NEAR (c.getGainReduction(), 0.65625f, 1e-5f); // the knee's reduction at d = 0
    // 0.65625 equals (1 − 1/8) × 3² / (2 × 6), and 10^(−0.65625/20) ≈ 0.92723.
    EXPECT_NEAR (c.getGain(), 0.92723f, 1e-5f);
}

TEST (SimpleCompressor, LimiterAboveTheKneeRisesAtOneEighth)
{
    Compressor c;
    configureAsLimiter (c);
    // 2.0 is about 6.02 dB, so the reduction is 6.02 × 7/8 ≈ 5.268 dB. The output is then about
    // 0.75 dB, or 1.0905. A negative input of the same size gives the mirrored output.
    const float out = runConstant (c, 2.0f, 44100);
    EXPECT_NEAR (c.getGainReduction(), 5.26802f, 1e-4f);
    EXPECT_NEAR (out, 1.0905f, 1e-4f);
    EXPECT_NEAR (runConstant (c, -2.0f, 10), -1.0905f, 1e-4f);
}

TEST (SimpleCompressor, StaticCurveAcrossTheKnee)
{
    // Steady reduction for levels from -6 dB to +6 dB around a 0 dB threshold:
    // none below the knee's foot, T + 3/8 at its top, rising throughout.
    float previous = -1.0f;
    // The bound 6.0001 keeps 6 dB in the loop despite rounding in the repeated 0.5 dB steps.
    for (double dB = -6.0; dB <= 6.0001; dB += 0.5)
    {
        Compressor c;
        configureAsLimiter (c);
        runConstant (c, (float) std::pow (10.0, dB / 20.0), 44100);
        const float reduction = c.getGainReduction();

        if (dB <= -3.0)
        {
            EXPECT_NEAR (reduction, 0.0f, 1e-5f) << dB;
        }
        else
        {
            EXPECT_GT (reduction, previous) << dB;
        }
        if (dB >= 3.0)
        {
            // Above the knee the reduction is dB − dB/8, so with ratio 8 the output rises one
            // eighth as fast as the input.
            EXPECT_NEAR (reduction, dB - (dB / 8.0), 1e-4) << dB;
        }
        previous = reduction;
    }
}

TEST (SimpleCompressor, GainReturnsWithTheReleaseAfterALoudPassage)
{
    Compressor c;
    configureAsLimiter (c);
    runConstant (c, 2.0f, 4410);
    const float loud = c.getGainReduction();

    for (float quiet : { 0.0f, 0.5f }) // silence and a level below the knee both release
    {
        // Each quiet level starts from a copy of the same loud state. 0.5 is about −6 dB, below
        // the knee foot at −3 dB, so both targets are zero and one sample multiplies the reduction
        // by the release coefficient.
        Compressor d = c;
        float x = quiet;
        d.process1in1out (&x, 1);
        EXPECT_NEAR (d.getGainReduction(), 0.9989562887678463 * loud, 1e-5) << quiet;
        runConstant (d, quiet, 44100);
        EXPECT_LT (d.getGainReduction(), 1e-3f) << quiet;
    }
}

TEST (SimpleCompressor, UpwardRaisesQuietLevels)
{
    // The out-of-range direction value 7 must behave like UPWARD.
    for (auto direction : { Direction::UPWARD, static_cast<Direction> (7) })
    {
        Compressor c;
        c.setDirection (direction);
        c.setThreshold (-20.0);
        c.setKnee (2.0);
        c.setRatio (2.0);
        // 0.01 is −40 dB, 20 dB under the threshold, and ratio 2 halves that distance. The
        // reduction is therefore −10 dB and the gain 10^(10/20) ≈ 3.1623; two seconds of input let
        // the smoothing settle.
        runConstant (c, 0.01f, 44100 * 2);
        EXPECT_NEAR (c.getGainReduction(), -10.0f, 1e-3f); // float smoothing settles within 5e-4 dB
        EXPECT_NEAR (c.getGain(), 3.1621f, 1e-3f);

        // Above the knee upward compression leaves the level alone.
        runConstant (c, 0.5f, 44100 * 2);
        EXPECT_NEAR (c.getGainReduction(), 0.0f, 1e-4f);
    }
}

TEST (SimpleCompressor, SampleRateChangeResetsOnlyWhenTheRateDiffers)
{
    Compressor c;
    configureAsLimiter (c);
    runConstant (c, 2.0f, 100);
    const float reduction = c.getGainReduction();
    ASSERT_GT (reduction, 0.0f);

    // Setting the same rate keeps the running reduction. A different rate zeroes reduction and
    // gain and recomputes the coefficients, 96 samples for 2 ms at 48 kHz, while threshold, ratio
    // and knee stay.
    c.setSampleRate (44100.0);
    EXPECT_EQ (c.getGainReduction(), reduction);

    c.setSampleRate (48000.0);
    EXPECT_EQ (c.getGainReduction(), 0.0f);
    EXPECT_EQ (c.getGain(), 0.0f);
    EXPECT_DOUBLE_EQ (c.getAttackCoef(), std::exp (-4.605170185988091 / 96.0));
    EXPECT_EQ (c.getThreshold(), 0.0);
    EXPECT_EQ (c.getRatio(), 8.0);
    EXPECT_EQ (c.getKnee(), 6.0);

    c.setSampleRate (-1.0); // nonsense rates are ignored
    EXPECT_EQ (c.getSampleRate(), 48000.0);
}

TEST (SimpleCompressor, DirectionChangeResetsOnlyWhenItDiffers)
{
    Compressor c;
    configureAsLimiter (c);
    runConstant (c, 2.0f, 100);
    const float reduction = c.getGainReduction();

    c.setDirection (Direction::DOWNWARD);
    EXPECT_EQ (c.getGainReduction(), reduction);
    // Only a change to a different direction zeroes the reduction.
    c.setDirection (Direction::UPWARD);
    EXPECT_EQ (c.getGainReduction(), 0.0f);
}

TEST (SimpleCompressor, EmptyBlockChangesNothing)
{
    Compressor c;
    configureAsLimiter (c);
    runConstant (c, 2.0f, 100);
    const float reduction = c.getGainReduction();
    float x = 1.0f;
    // A count of 0 leaves both the sample and the compressor state untouched.
    c.process1in1out (&x, 0);
    EXPECT_EQ (x, 1.0f);
    EXPECT_EQ (c.getGainReduction(), reduction);
}

TEST (SimpleCompressor, NonFiniteSamplesDoNotPoisonTheGain)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (float b : bad)
    {
        Compressor c;
        configureAsLimiter (c);
        runConstant (c, 2.0f, 1000);
        // 64 non-finite samples must leave the reduction finite. A second of 2.0 afterwards must
        // reach the same steady 1.0905 as the above-knee test.
        runConstant (c, b, 64);
        EXPECT_TRUE (std::isfinite (c.getGainReduction())) << b;

        const float out = runConstant (c, 2.0f, 44100);
        EXPECT_NEAR (out, 1.0905f, 1e-4f) << b;
    }
}
