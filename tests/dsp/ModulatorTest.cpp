/*
 * Checks a modulator that owns an envelope follower and an LFO as public members and mixes them
 * into one control value per getNextOutput call, weighting the envelope by an amount held in [−5,
 * 5]. The tests run it step by step against standalone copies of both parts and check its
 * defaults. They also check that reset clears running state but keeps settings, that setSampleRate
 * reaches both members, and that non-finite input cannot make the output non-finite.
 */
#include "dsp/Modulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using CLCore::Quillfen::Parameters::ENV_AMOUNT;

TEST (ModulatorParameters, EnvAmountClampsToItsRange)
{
    struct Case
    {
        double in, expected;
    };
    // −7.5 clamps to −5 and 7 clamps to 5, and the setter gives the same result as the
    // definition's clamp.
    const Case cases[] = { { -7.5, -5.0 }, { -5.0, -5.0 }, { -2.25, -2.25 }, { 0.0, 0.0 }, { 5.0, 5.0 }, { 7.0, 5.0 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ENV_AMOUNT.clamp (c.in), c.expected) << c.in;

        QuillfenModulator modulator;
        modulator.setEnvAmount (c.in);
        EXPECT_EQ (modulator.getEnvAmount(), c.expected) << c.in;
    }
    EXPECT_EQ (ENV_AMOUNT.defaultValue, 0.0);

    QuillfenModulator modulator;
    modulator.setEnvAmount (2.0);
    // A NaN amount is ignored, so the 2.0 set before it remains.
    modulator.setEnvAmount (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (modulator.getEnvAmount(), 2.0);
}

TEST (Modulator, ConstructionUsesTheMembersDefaults)
{
    QuillfenModulator modulator;
    EXPECT_EQ (modulator.getEnvAmount(), 0.0);
    EXPECT_EQ (modulator.getLastOutput(), 0.0);
    EXPECT_FALSE (modulator.lfo.isEnabled());
    EXPECT_EQ (modulator.lfo.getDepth(), 0.5);
    EXPECT_EQ (modulator.envelope.getAttackTimeMs(), 20.0);
    EXPECT_EQ (modulator.envelope.getReleaseTimeMs(), 200.0);
    EXPECT_EQ (modulator.envelope.getSampleRate(), 44100.0);
}

// Each call steps the envelope with the input and the LFO with 0, once each,
// and returns half the LFO plus the weighted envelope.
TEST (Modulator, CombinesOneEnvelopeStepAndOneLfoStep)
{
    struct Case
    {
        double envAmount;
        double depth;
        bool lfoEnabled;
    };
    // The cases cover a zero amount, both ends of the range, zero LFO depth and a disabled LFO, so
    // each term is checked alone and combined.
    const Case cases[] = { { 0.0, 1.0, true }, { 5.0, 1.0, true }, { -5.0, 0.0, true }, { -2.5, 0.7, false } };

    for (const auto& c : cases)
    {
        QuillfenModulator modulator;
        modulator.setEnvAmount (c.envAmount);
        modulator.lfo.setDepth (c.depth);
        modulator.lfo.setEnabled (c.lfoEnabled);

        CLCore::Ondular::OndularLFO lfo;
        lfo.setDepth (c.depth);
        lfo.setEnabled (c.lfoEnabled);
        CLCore::AREnv::AREnvelopeFollowerSquareLaw envelope;

        for (int i = 0; i < 30000; ++i)
        {
            // The input is a 0.8-amplitude sine for 15000 samples, then silence, so both the
            // attack and the release of the envelope are compared.
            const double x = 0.8 * std::sin (i * 0.01) * (i < 15000 ? 1.0 : 0.0);
            const double e = envelope.getNextOutput (x);
            const double l = lfo.getNextOutput (0.0);
            const double out = modulator.getNextOutput (x);

            // Exact equality requires the modulator to compute l·0.5 + e·amount in this order with
            // the same doubles the standalone parts produce.
            ASSERT_EQ (out, l * 0.5 + e * c.envAmount) << "sample " << i << " amount " << c.envAmount;
            ASSERT_EQ (modulator.getLastOutput(), out);
            ASSERT_EQ (modulator.envelope.getLastOutput(), e);
            ASSERT_EQ (modulator.lfo.getLastOutput(), l);
        }
    }
}

TEST (Modulator, DefaultAmountGivesHalfTheLfo)
{
    QuillfenModulator modulator;
    modulator.lfo.setDepth (1.0);
    modulator.lfo.setEnabled (true);

    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < 22050; ++i) // one 2 Hz cycle at 44100 Hz
    {
        const double out = modulator.getNextOutput (1.0);
        EXPECT_EQ (out, 0.5 * modulator.lfo.getLastOutput());
        lo = std::min (lo, out);
        hi = std::max (hi, out);
    }
    // The default amount 0 removes the envelope term, and at depth 1 the LFO swings to ±1, so the
    // output spans ±0.5.
    EXPECT_NEAR (hi, 0.5, 1e-9);
    EXPECT_NEAR (lo, -0.5, 1e-9);
}

TEST (Modulator, SilenceLeavesOnlyTheLfoAndFullScaleDrivesTheEnvelopeTerm)
{
    QuillfenModulator silent;
    silent.setEnvAmount (5.0);
    silent.lfo.setDepth (1.0);
    silent.lfo.setEnabled (true);
    for (int i = 0; i < 1000; ++i)
    {
        const double out = silent.getNextOutput (0.0);
        ASSERT_EQ (out, 0.5 * silent.lfo.getLastOutput());
    }

    QuillfenModulator loud;
    // Depth 0 mutes the LFO term, leaving −5 times the envelope.
    loud.setEnvAmount (-5.0);
    loud.lfo.setDepth (0.0);
    loud.lfo.setEnabled (true);
    double out = 0.0;
    // 882 samples are the default 20 ms attack at 44.1 kHz, over which the attack coefficient
    // decays to 0.01 (see SampleRateReachesBothMembers). The expected 0.99498743710662 equals √(1
    // − 0.01).
    for (int i = 0; i < 882; ++i)
        out = loud.getNextOutput (1.0);
    EXPECT_NEAR (out, -5.0 * 0.99498743710662, 1e-9);
    // After a further second of full-scale input the envelope has settled at 1, giving exactly −5
    // within tolerance.
    for (int i = 0; i < 44100; ++i)
        out = loud.getNextOutput (1.0);
    EXPECT_NEAR (out, -5.0, 1e-9);
}

TEST (Modulator, ResetClearsBothMembersAndKeepsSettings)
{
    QuillfenModulator modulator;
    modulator.setEnvAmount (1.0);
    modulator.lfo.setEnabled (true);
    modulator.lfo.setIndexOffset (250);
    // An offset and a cleared seek flag give reset something to restore.
    modulator.lfo.needsSeekOffsetCalc = false;
    for (int i = 0; i < 5000; ++i)
        modulator.getNextOutput (0.9);
    ASSERT_NE (modulator.getLastOutput(), 0.0);

    modulator.reset();
    EXPECT_EQ (modulator.getLastOutput(), 0.0);
    EXPECT_EQ (modulator.lfo.getLastOutput(), 0.0);
    EXPECT_EQ (modulator.envelope.getLastOutput(), 0.0);
    EXPECT_EQ (modulator.envelope.getState(), 0.0);
    EXPECT_EQ (modulator.lfo.getTablePosition(), 0.0);
    EXPECT_EQ (modulator.lfo.getIndexOffset(), 0);
    EXPECT_TRUE (modulator.lfo.needsSeekOffsetCalc);
    EXPECT_EQ (modulator.getEnvAmount(), 1.0);
    EXPECT_TRUE (modulator.lfo.isEnabled());
}

TEST (Modulator, SampleRateReachesBothMembers)
{
    QuillfenModulator modulator;
    for (int i = 0; i < 100; ++i)
        modulator.getNextOutput (0.5);
    const double state = modulator.envelope.getState();

    modulator.setSampleRate (96000.0);
    EXPECT_EQ (modulator.lfo.getSampleRate(), 96000.0);
    EXPECT_EQ (modulator.envelope.getSampleRate(), 96000.0);
    // At 96 kHz the 20 ms attack is 1920 samples, and the recomputed coefficient must decay to
    // 0.01 over them. The envelope state is kept across the change.
    EXPECT_NEAR (std::pow (modulator.envelope.getAttackCoef(), 96000.0 * 0.02), 0.01, 1e-12);
    EXPECT_EQ (modulator.envelope.getState(), state);
}

TEST (Modulator, NonFiniteInputKeepsTheOutputFinite)
{
    QuillfenModulator modulator;
    modulator.setEnvAmount (5.0);
    modulator.lfo.setEnabled (true);
    for (int i = 0; i < 1000; ++i)
        modulator.getNextOutput (0.5);

    // Runs 100 NaN and then 100 infinite inputs, each giving finite output; a normal input
    // afterwards must also give finite output.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (std::isfinite (modulator.getNextOutput (bad)));
    EXPECT_TRUE (std::isfinite (modulator.getNextOutput (0.5)));
}
