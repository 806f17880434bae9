/*
 * Tests a square-law attack/release envelope follower. Each input is squared and smoothed into a
 * state, using the attack coefficient when the square is above the state and the release
 * coefficient otherwise. The output is the square root of that state. The coefficients are set so
 * that a step covers 99 percent of its distance within the attack or release time, and changing a
 * time or the sample rate recomputes them without touching the state. The tests also pin the
 * parameter ranges and defaults, the side-chain high-pass and low-pass filters, reset, and how
 * non-finite settings and samples are ignored.
 */
#include "dsp/EnvelopeFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using CLCore::AREnv::AREnvelopeFollowerSquareLaw;
namespace EnvParams = CLCore::AREnv::Parameters;

namespace
{
// Pushes the same sample count times and returns only the last output; with a count of zero
// nothing is processed and 0.0 is returned.
double feed (AREnvelopeFollowerSquareLaw& env, double x, int count)
{
    double out = 0.0;
    for (int i = 0; i < count; ++i)
        out = env.getNextOutput (x);
    return out;
}
} // namespace

TEST (EnvelopeParameters, DefinitionsClampToTheirRanges)
{
    struct Case
    {
        const char* name;
        // Held by reference, so every case checks the shared definition itself.
        const ParameterDefinition::RangedParameter<double>& def;
        double in, expected;
    };
    // Each row is an input and the value the definition clamps it to: attack and release span 0.1
    // to 10000 ms, the cutoffs 0 to 20000 Hz, and in-range values pass through unchanged.
    const Case cases[] = {
        { "ATTACK_MS", EnvParams::ATTACK_MS, 0.0, 0.1 },        { "ATTACK_MS", EnvParams::ATTACK_MS, 0.1, 0.1 },
        { "ATTACK_MS", EnvParams::ATTACK_MS, 55.5, 55.5 },      { "ATTACK_MS", EnvParams::ATTACK_MS, 1e6, 10000.0 },
        { "RELEASE_MS", EnvParams::RELEASE_MS, -3.0, 0.1 },     { "RELEASE_MS", EnvParams::RELEASE_MS, 10000.0, 10000.0 },
        { "RELEASE_MS", EnvParams::RELEASE_MS, 20000.0, 10000.0 }, { "LOW_CUT", EnvParams::LOW_CUT, -5.0, 0.0 },
        { "LOW_CUT", EnvParams::LOW_CUT, 25000.0, 20000.0 },   { "HIGH_CUT", EnvParams::HIGH_CUT, 440.0, 440.0 },
        { "HIGH_CUT", EnvParams::HIGH_CUT, 25000.0, 20000.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.def.clamp (c.in), c.expected) << c.name << " " << c.in;

    EXPECT_EQ (EnvParams::ATTACK_MS.defaultValue, 20.0);
    EXPECT_EQ (EnvParams::RELEASE_MS.defaultValue, 200.0);
    EXPECT_EQ (EnvParams::LOW_CUT.defaultValue, 0.0);
    EXPECT_EQ (EnvParams::HIGH_CUT.defaultValue, 20000.0);
    EXPECT_FALSE (EnvParams::FILTER_ENABLED);

    // The side-chain cutoff ranges are those of the filter's own cutoff.
    for (const auto* def : { &EnvParams::LOW_CUT, &EnvParams::HIGH_CUT })
    {
        EXPECT_EQ (def->minValue, CLCore::TPTSVF::Parameters::CUTOFF.minValue);
        EXPECT_EQ (def->maxValue, CLCore::TPTSVF::Parameters::CUTOFF.maxValue);
    }
}

TEST (EnvelopeFollower, ConstructionSetsTimesCoefficientsAndSideChain)
{
    AREnvelopeFollowerSquareLaw env;
    EXPECT_EQ (env.getAttackTimeMs(), 20.0);
    EXPECT_EQ (env.getReleaseTimeMs(), 200.0);
    // At 44100 Hz, 20 ms is 882 samples, so the attack coefficient is exp(-ln 100 / 882), about
    // 0.99479; 200 ms is 8820 samples, giving exp(-ln 100 / 8820), about 0.99948.
    EXPECT_NEAR (env.getAttackCoef(), 0.994792325807032, 1e-15);
    EXPECT_NEAR (env.getReleaseCoef(), 0.9994780081461754, 1e-15);
    EXPECT_EQ (env.getSampleRate(), 44100.0);
    EXPECT_FALSE (env.isFilterEnabled());
    EXPECT_EQ (env.getState(), 0.0);
    EXPECT_EQ (env.getLastOutput(), 0.0);

    // The low-cut side-chain filter is a high-pass and the high-cut one a low-pass, each starting
    // at its parameter default.
    EXPECT_EQ (env.getLowCutFilter().getMode(), CLCore::TPTSVF::Parameters::ModeParameter::HIGHPASS);
    EXPECT_EQ (env.getLowCutFilter().getCutoff(), 0.0);
    EXPECT_EQ (env.getHighCutFilter().getMode(), CLCore::TPTSVF::Parameters::ModeParameter::LOWPASS);
    EXPECT_EQ (env.getHighCutFilter().getCutoff(), 20000.0);
    EXPECT_EQ (env.getHighCutFilter().getSampleRate(), 44100.0);
}

TEST (EnvelopeFollower, CoefficientCoversNinetyNinePercentWithinTheTime)
{
    struct Case
    {
        double fs, attackMs, releaseMs;
    };
    const Case cases[] = { { 44100.0, 20.0, 200.0 }, { 48000.0, 0.1, 10000.0 }, { 96000.0, 5.0, 1234.5 } };

    for (const auto& c : cases)
    {
        AREnvelopeFollowerSquareLaw env;
        env.setSampleRate (c.fs);
        env.setAttackTimeMs (c.attackMs);
        env.setReleaseTimeMs (c.releaseMs);
        // Raising the coefficient to the number of samples in the time must give 0.01, one percent
        // of a step left; fs * ms * 0.001 need not be whole, so a fractional power is used.
        EXPECT_NEAR (std::pow (env.getAttackCoef(), c.fs * c.attackMs * 0.001), 0.01, 1e-12) << c.fs;
        EXPECT_NEAR (std::pow (env.getReleaseCoef(), c.fs * c.releaseMs * 0.001), 0.01, 1e-12) << c.fs;
    }
}

TEST (EnvelopeFollower, FullScaleReachesNinetyNinePercentAfterTheAttack)
{
    for (double level : { 1.0, -1.0 })
    {
        AREnvelopeFollowerSquareLaw env;
        // 882 samples is exactly the 20 ms attack at 44100 Hz; both signs are tried because the
        // input is squared.
        const double out = feed (env, level, 882);
        // A step of square 1 from 0 leaves 1 - a^882 = 1 - 0.01, so the state is 0.99 and the
        // output sqrt(0.99), about 0.994987.
        EXPECT_NEAR (env.getState(), 0.99, 1e-12) << level;
        EXPECT_NEAR (out, 0.99498743710662, 1e-12) << level;
        EXPECT_EQ (env.getLastOutput(), out);
    }
}

TEST (EnvelopeFollower, RisingUsesAttackFallingAndEqualUseRelease)
{
    AREnvelopeFollowerSquareLaw env;
    const double a = env.getAttackCoef();
    const double r = env.getReleaseCoef();

    env.getNextOutput (0.5);
    // From a zero state the square 0.25 is above the state, so the attack step moves it by (1 - a)
    // of the gap.
    const double s1 = (1.0 - a) * 0.25;
    EXPECT_DOUBLE_EQ (env.getState(), s1);

    env.getNextOutput (0.0);
    // A square of 0 is below the state, so the release coefficient scales the state toward zero.
    EXPECT_DOUBLE_EQ (env.getState(), r * s1);

    // Same square as the state: the state stays and the output is its root.
    const double s2 = env.getState();
    // Feeding the root of the state makes the square equal the state, which the release step
    // leaves in place; the few-ULP tolerance of EXPECT_DOUBLE_EQ absorbs the rounding of squaring
    // the root.
    EXPECT_DOUBLE_EQ (env.getNextOutput (std::sqrt (s2)), std::sqrt (s2));
    EXPECT_DOUBLE_EQ (env.getState(), s2);
}

TEST (EnvelopeFollower, SilenceAfterResetIsExactlyZero)
{
    AREnvelopeFollowerSquareLaw env;
    feed (env, 0.8, 500);
    env.reset();
    EXPECT_EQ (env.getState(), 0.0);
    EXPECT_EQ (env.getLastOutput(), 0.0);
    // Release multiplies a zero state by r and adds nothing, so 1000 silent samples stay at
    // exactly 0.0, not a tiny remainder.
    EXPECT_EQ (feed (env, 0.0, 1000), 0.0);
    EXPECT_EQ (env.getAttackTimeMs(), 20.0); // reset keeps the times
}

TEST (EnvelopeFollower, SettersClampAndKeepTheState)
{
    AREnvelopeFollowerSquareLaw env;
    feed (env, 1.0, 100);
    const double state = env.getState();

    env.setAttackTimeMs (0.0);
    env.setReleaseTimeMs (20000.0);
    // 0 clamps to the 0.1 ms minimum and 20000 to the 10000 ms maximum.
    EXPECT_EQ (env.getAttackTimeMs(), 0.1);
    EXPECT_EQ (env.getReleaseTimeMs(), 10000.0);
    // 4.605170185988091 is ln 100, from the 99 percent rule; 0.1 ms at 44100 Hz is 4.41 samples,
    // giving exp(-4.6052 / 4.41), about 0.352.
    EXPECT_DOUBLE_EQ (env.getAttackCoef(), std::exp (-4.605170185988091 / (44100.0 * 0.1 * 0.001)));

    // A new sample rate recomputes both coefficients from the stored times and reaches both
    // side-chain filters, while the envelope state is left as it was.
    env.setSampleRate (48000.0);
    EXPECT_DOUBLE_EQ (env.getReleaseCoef(), std::exp (-4.605170185988091 / (48000.0 * 10000.0 * 0.001)));
    EXPECT_EQ (env.getLowCutFilter().getSampleRate(), 48000.0);
    EXPECT_EQ (env.getHighCutFilter().getSampleRate(), 48000.0);
    EXPECT_EQ (env.getState(), state);

    // Settings that are not numbers are ignored.
    env.setAttackTimeMs (std::numeric_limits<double>::quiet_NaN());
    // A sample rate of 0 is rejected like the NaN time, so the coefficient computed earlier stays
    // finite.
    env.setSampleRate (0.0);
    EXPECT_EQ (env.getAttackTimeMs(), 0.1);
    EXPECT_EQ (env.getSampleRate(), 48000.0);
    EXPECT_TRUE (std::isfinite (env.getAttackCoef()));
}

TEST (EnvelopeFollower, NonFiniteInputHoldsTheEnvelope)
{
    // 1e200 is finite, but its square overflows double to infinity, so it is held just like the
    // non-finite inputs.
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), 1e200 };
    for (double b : bad)
    {
        AREnvelopeFollowerSquareLaw env;
        const double before = feed (env, 0.5, 300);
        const double state = env.getState();

        // While such samples arrive, the output repeats the last good value and the state does not
        // move.
        EXPECT_EQ (feed (env, b, 64), before) << b;
        EXPECT_EQ (env.getState(), state) << b;

        // Normal audio takes over again straight away.
        const double after = env.getNextOutput (0.0);
        EXPECT_TRUE (std::isfinite (after));
        // The first finite sample is processed from the held state: a square of 0 releases it to r
        // times that state.
        EXPECT_DOUBLE_EQ (env.getState(), env.getReleaseCoef() * state);
    }
}
