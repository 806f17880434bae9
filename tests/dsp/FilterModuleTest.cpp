/*
 * Tests a formant filter module that runs three filters per channel (vowel 1, vowel 2 and a fixed
 * air filter) and mixes them with the dry input, an air level and an output gain. A modulation
 * source is stepped once per frame with the input, which in stereo is the float average of both
 * channels. Its output is added to the position to form a weight w. In FREQ mode (mod mode true),
 * w linearly interpolates, and may extrapolate, between the two vowels' formants and retunes the
 * vowel-1 filters; in BLEND mode, w weights the vowel-1 and vowel-2 outputs instead. Scripted
 * sources and copied filters act as bit-exact references for the module's output.
 */
#include "dsp/FilterModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using CLCore::Quillfen::Formant;
using Module = CLCore::Quillfen::QuillfenFilterModule<float>;
using FormantFilter = Module::FormantFilter;
using V = CLCore::Quillfen::Parameters::VowelParameter;

namespace
{
// Non-finite values that the setters must ignore.
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Returns value, value + step, value + 2 step, ... and records its inputs.
class ScriptedSource : public CLCore::ModulationSource<double>
{
public:
    // Each call returns the current value, then advances it by step, so a zero step gives a
    // constant modulation; reserving room means recording up to 65536 inputs does not reallocate.
    explicit ScriptedSource (double start = 0.0, double increment = 0.0) : value (start), step (increment)
    {
        inputs.reserve (1 << 16);
    }

    // Every input passed to the source, in call order, for comparison with the frame inputs the
    // module should feed.
    std::vector<double> inputs;

protected:
    double getNextOutputImpl (double in) override
    {
        inputs.push_back (in);
        const double v = value;
        value += step;
        return v;
    }

    // Reset leaves value and step unchanged, so the sequence simply continues.
    void resetImpl() override {}

private:
    double value, step;
};

// Converts dB to a linear gain clamped to 0..2, the range the filters' stored gains are expected
// in; for example -4 dB gives about 0.631 and -52 dB about 0.0025.
double linearGain (double dB) { return std::clamp (std::pow (10.0, dB / 20.0), 0.0, 2.0); }

// Checks both bands of a formant filter; frequencies are clamped to 0..20000 Hz first, because the
// filters store a clamped cutoff even when an extrapolated formant falls outside that range.
void expectFormants (const FormantFilter& f, double f1, double dB1, double f2, double dB2)
{
    EXPECT_NEAR (f.getFilter (0).getCutoff(), std::clamp (f1, 0.0, 20000.0), 1e-9);
    EXPECT_NEAR (f.getFilter (0).getGain(), linearGain (dB1), 1e-12);
    EXPECT_NEAR (f.getFilter (1).getCutoff(), std::clamp (f2, 0.0, 20000.0), 1e-9);
    EXPECT_NEAR (f.getFilter (1).getGain(), linearGain (dB2), 1e-12);
}

// Uniform noise in -1..1 from a seeded generator, so every run, and every copy made from it, is
// identical.
std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Compares both integrator states of both bands exactly, since a filter that a setter must not
// disturb has to keep them bit for bit.
void expectStatesEqual (const FormantFilter& a, const FormantFilter& b)
{
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ (a.getFilter (k).getS1(), b.getFilter (k).getS1());
        EXPECT_EQ (a.getFilter (k).getS2(), b.getFilter (k).getS2());
    }
}

// True only when all four states of both bands are exactly zero, which the tests use as the sign
// that a filter was never run or was reset.
bool statesAreZero (const FormantFilter& f)
{
    return f.getFilter (0).getS1() == 0.0f && f.getFilter (0).getS2() == 0.0f && f.getFilter (1).getS1() == 0.0f
           && f.getFilter (1).getS2() == 0.0f;
}
} // namespace

TEST (FilterModule, ConstructedWithVowelsAEAndTheAirFormants)
{
    Module m;
    EXPECT_EQ (m.getVowel1(), V::VOWEL_A);
    EXPECT_EQ (m.getVowel2(), V::VOWEL_E);
    EXPECT_EQ (m.getPosition(), 0.5);
    EXPECT_EQ (m.getSampleRate(), 44100.0);
    EXPECT_EQ (m.getMix(), 1.0);
    EXPECT_EQ (m.getAir(), 0.5);
    EXPECT_EQ (m.getOutputGain(), 1.0);
    EXPECT_TRUE (m.getModMode());
    EXPECT_EQ (m.getModulationSource(), nullptr);

    // Vowel 1 starts as A (800 and 1150 Hz) and vowel 2 as E (400 and 2100 Hz) in both channels.
    for (const auto* f : { &m.getVowel1Left(), &m.getVowel1Right() })
        expectFormants (*f, 800.0, 0.0, 1150.0, -4.0);
    for (const auto* f : { &m.getVowel2Left(), &m.getVowel2Right() })
        expectFormants (*f, 400.0, 0.0, 2100.0, -24.0);
    for (const auto* f : { &m.getAirLeft(), &m.getAirRight() })
        expectFormants (*f, 2700.0, -15.0, 3500.0, -25.0);
}

TEST (FilterModule, VowelTable)
{
    // Rows follow the vowel numbers 1 to 5, starting with A and E, with each band given as
    // frequency in Hz and gain in dB.
    const Formant table[5][2] = { { { 800, 0 }, { 1150, -4 } }, { { 400, 0 }, { 2100, -24 } }, { { 350, 0 }, { 2400, -20 } },
                                  { { 450, 0 }, { 800, -9 } },  { { 325, 0 }, { 700, -12 } } };
    for (int vowel = 1; vowel <= 5; ++vowel)
    {
        SCOPED_TRACE (vowel);
        Module m;
        m.setVowel1 (vowel);
        m.setVowel2 (vowel);
        const auto& t = table[vowel - 1];
        for (const auto* f : { &m.getVowel1Left(), &m.getVowel1Right(), &m.getVowel2Left(), &m.getVowel2Right() })
            expectFormants (*f, t[0].frequency, t[0].gaindB, t[1].frequency, t[1].gaindB);
    }
}

TEST (FilterModule, SettersClampAndIgnoreNonFiniteValues)
{
    Module m;
    // Vowel numbers clamp to 1..5, so 0 becomes the first vowel and 9 the fifth, whose formants
    // are then loaded into the vowel-2 filters.
    m.setVowel1 (0);
    m.setVowel2 (9);
    EXPECT_EQ (m.getVowel1(), 1);
    EXPECT_EQ (m.getVowel2(), 5);
    expectFormants (m.getVowel2Left(), 325.0, 0.0, 700.0, -12.0);

    const struct
    {
        // Pointers to member setter and getter, so one loop can check each parameter's clamping
        // and its refusal of non-finite values.
        void (Module::*set) (double);
        double (Module::*get)() const;
        double low, high; // what -10 and +10 clamp to
    } setters[] = {
        { &Module::setPosition, &Module::getPosition, 0.0, 1.0 },
        { &Module::setMix, &Module::getMix, 0.0, 1.0 },
        { &Module::setAir, &Module::getAir, 0.0, 1.0 },
        { &Module::setOutputGain, &Module::getOutputGain, 0.0, 2.0 },
    };
    for (const auto& s : setters)
    {
        (m.*s.set) (-10.0);
        EXPECT_EQ ((m.*s.get)(), s.low);
        (m.*s.set) (10.0);
        EXPECT_EQ ((m.*s.get)(), s.high);
        (m.*s.set) (0.25);
        // After a valid 0.25, NaN and both infinities must each be ignored rather than clamped, so
        // the getter still returns 0.25.
        for (double bad : { nanValue, inf, -inf })
            (m.*s.set) (bad);
        EXPECT_EQ ((m.*s.get)(), 0.25);
    }

    // Non-finite, zero and negative rates are all rejected and the filters keep 44100 Hz, so
    // processing one sample still yields a finite value.
    for (double bad : { nanValue, inf, -inf, 0.0, -48000.0 })
        m.setSampleRate (bad);
    EXPECT_EQ (m.getSampleRate(), 44100.0);
    EXPECT_EQ (m.getAirRight().getFilter (1).getSampleRate(), 44100.0);

    float x = 0.5f;
    m.process1in1out (&x, 1);
    EXPECT_TRUE (std::isfinite (x));
}

TEST (FilterModule, FreqModeLoadsTheInterpolatedFormantsIntoBothVowelOneFilters)
{
    struct Case
    {
        int vowel1, vowel2;
        double position, modulation;
        double f1, dB1, f2, dB2;
    };
    // Expected formants follow vowel1 + w * (vowel2 - vowel1) for each frequency and dB value,
    // with w = position + modulation; for A to E at w = 0.25, band 0 is 800 + 0.25 * (400 - 800) =
    // 700 Hz and band 1 is 1387.5 Hz at -4 + 0.25 * (-24 + 4) = -9 dB.
    const Case cases[] = {
        { V::VOWEL_A, V::VOWEL_E, 0.0, 0.0, 800.0, 0.0, 1150.0, -4.0 },
        { V::VOWEL_A, V::VOWEL_E, 1.0, 0.0, 400.0, 0.0, 2100.0, -24.0 },
        { V::VOWEL_A, V::VOWEL_E, 0.25, 0.0, 700.0, 0.0, 1387.5, -9.0 },
        { V::VOWEL_I, V::VOWEL_I, 0.3, 2.0, 350.0, 0.0, 2400.0, -20.0 },
        { V::VOWEL_A, V::VOWEL_E, 1.0, 0.5, 200.0, 0.0, 2575.0, -34.0 },  // extrapolated, not clamped to the vowels
        { V::VOWEL_I, V::VOWEL_A, 0.0, -2.0, -550.0, 0.0, 4900.0, -52.0 }, // band 0 clamped to 0 Hz
        { V::VOWEL_O, V::VOWEL_U, 0.5, -0.25, 418.75, 0.0, 775.0, -9.75 },
    };

    for (const auto& c : cases)
        for (bool stereo : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.vowel1 << "->" << c.vowel2 << " w " << c.position + c.modulation
                                             << (stereo ? " stereo" : " mono"));
            Module m;
            m.setVowel1 (c.vowel1);
            m.setVowel2 (c.vowel2);
            m.setPosition (c.position);
            // The scripted source returns the constant modulation on the first frame, the only one
            // processed.
            if (c.modulation != 0.0)
                m.setModulationSource (std::make_shared<ScriptedSource> (c.modulation));

            float l = 0.1f, r = -0.2f;
            if (stereo)
                m.process2in2out (&l, &r, 1);
            else
                m.process1in1out (&l, 1);

            // Both vowel-1 filters receive the same interpolated formants, whether one channel or
            // two was processed.
            expectFormants (m.getVowel1Left(), c.f1, c.dB1, c.f2, c.dB2);
            expectFormants (m.getVowel1Right(), c.f1, c.dB1, c.f2, c.dB2);
            // The vowel-2 filters keep vowel 2.
            const auto& v2 = m.getVowelFormants (c.vowel2);
            expectFormants (m.getVowel2Left(), v2[0].frequency, v2[0].gaindB, v2[1].frequency, v2[1].gaindB);
        }
}

TEST (FilterModule, NegativeFrequencyBandStaysSilentFromRest)
{
    Module m;
    m.setVowel1 (V::VOWEL_I);
    m.setVowel2 (V::VOWEL_A);
    m.setPosition (0.0);
    m.setModulationSource (std::make_shared<ScriptedSource> (-2.0));
    auto buffer = noise (512, 1);
    m.process1in1out (buffer.data(), buffer.size());
    // With a 0 Hz cutoff, band 0 keeps its integrators at exactly zero through 512 noise samples,
    // while band 1 at 4900 Hz does not.
    EXPECT_EQ (m.getVowel1Left().getFilter (0).getS1(), 0.0f);
    EXPECT_EQ (m.getVowel1Left().getFilter (0).getS2(), 0.0f);
    EXPECT_NE (m.getVowel1Left().getFilter (1).getS1(), 0.0f);
}

TEST (FilterModule, BlendModeWeightsVowelsByPositionPlusModulationUnlimited)
{
    // blend = position + modulation; outside 0..1 the weights go negative.
    for (double modulation : { 0.0, 0.5, -0.75 })
    {
        SCOPED_TRACE (modulation);
        Module m;
        m.setSampleRate (48000.0);
        m.setModMode (false);
        m.setPosition (1.0);
        m.setMix (0.8);
        m.setAir (0.3);
        m.setOutputGain (1.5);
        m.setModulationSource (std::make_shared<ScriptedSource> (modulation));

        // Copies taken before processing start with the same tuning and zero state, and because
        // BLEND mode does not retune, they reproduce each filter's output sample by sample.
        FormantFilter v1 = m.getVowel1Left(), v2 = m.getVowel2Left(), air = m.getAirLeft();
        // Position 1 plus the modulation gives blends of 1, 1.5 and 0.25; at 1.5, vowel 1 is
        // weighted -0.5 and vowel 2 is weighted 1.5.
        const double blend = 1.0 + modulation;
        auto buffer = noise (2048, 2);
        const auto input = buffer;
        m.process1in1out (buffer.data(), buffer.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            const double x = input[i];
            const double y1 = v1.processSample (input[i]), y2 = v2.processSample (input[i]), ya = air.processSample (input[i]);
            // Evaluated in double in this order, then rounded once.
            const double mix = 0.8, airLevel = 0.3, gain = 1.5;
            // The exact comparison below holds only if this expression groups and orders its terms
            // as the module does.
            const double expected = ((((1.0 - blend) * y1) * mix + (1.0 - mix) * x) + (y2 * blend) * mix + (ya * airLevel) * mix) * gain;
            ASSERT_EQ (buffer[i], static_cast<float> (expected)) << i;
            // Confirms the ordering equals the plain formula: the filtered sum scaled by mix and
            // gain, plus the dry input scaled by (1 - mix) and gain.
            ASSERT_NEAR (expected, ((1.0 - blend) * y1 + blend * y2 + airLevel * ya) * mix * gain + (1.0 - mix) * gain * x, 1e-9);
        }
        // BLEND mode never retunes the filters.
        expectFormants (m.getVowel1Left(), 800.0, 0.0, 1150.0, -4.0);
    }
}

TEST (FilterModule, MixZeroGivesTheDryInputTimesOutputGain)
{
    for (bool freqMode : { true, false })
    {
        SCOPED_TRACE (freqMode ? "FREQ" : "BLEND");
        Module m;
        m.setModMode (freqMode);
        m.setMix (0.0);
        m.setOutputGain (1.7);
        // A ramping source changes w on every frame, yet with mix 0 none of the filtered signal
        // reaches the output.
        auto source = std::make_shared<ScriptedSource> (0.0, 0.001);
        m.setModulationSource (source);

        auto left = noise (300, 3), right = noise (300, 4);
        const auto inL = left, inR = right;
        m.process2in2out (left.data(), right.data(), left.size());
        auto mono = noise (300, 5);
        const auto inM = mono;
        m.process1in1out (mono.data(), mono.size());

        for (size_t i = 0; i < left.size(); ++i)
        {
            // With mix 0, only (1 - 0) * x * gain remains: the float input times 1.7 in double,
            // rounded once, must match exactly.
            ASSERT_EQ (left[i], static_cast<float> (inL[i] * 1.7)) << i;
            ASSERT_EQ (right[i], static_cast<float> (inR[i] * 1.7)) << i;
            ASSERT_EQ (mono[i], static_cast<float> (inM[i] * 1.7)) << i;
        }
        // The filters and the source keep running underneath.
        EXPECT_EQ (source->inputs.size(), 600u);
        EXPECT_FALSE (statesAreZero (m.getVowel1Left()));
        EXPECT_FALSE (statesAreZero (m.getVowel2Right()));
        EXPECT_FALSE (statesAreZero (m.getAirLeft()));
    }
}

TEST (FilterModule, SourceIsSteppedOncePerFrameWithTheInput)
{
    Module m;
    auto source = std::make_shared<ScriptedSource>();
    m.setModulationSource (source);

    float mono[] = { 0.5f, -0.25f, 0.125f };
    m.process1in1out (mono, 3);
    float left[] = { 0.1f, 1.0f }, right[] = { 0.3f, -0.5f };
    m.process2in2out (left, right, 2);

    // Mono frames pass the sample itself; stereo frames pass the float average of left and right,
    // so (0.1f + 0.3f) * 0.5f is computed in float before widening, and the second frame gives (1
    // - 0.5) * 0.5 = 0.25.
    const std::vector<double> expected { 0.5, -0.25, 0.125, (double) ((0.1f + 0.3f) * 0.5f), 0.25 };
    EXPECT_EQ (source->inputs, expected);

    // Nothing happens on an empty block.
    m.process1in1out (mono, 0);
    m.process2in2out (left, right, 0);
    EXPECT_EQ (source->inputs.size(), expected.size());
}

TEST (FilterModule, MonoProcessingRunsOnlyTheLeftFilters)
{
    Module m;
    auto buffer = noise (256, 6);
    // Mono input goes through the left filter set only, so the right filters must stay at zero.
    m.process1in1out (buffer.data(), buffer.size());
    EXPECT_FALSE (statesAreZero (m.getVowel1Left()));
    EXPECT_FALSE (statesAreZero (m.getVowel2Left()));
    EXPECT_FALSE (statesAreZero (m.getAirLeft()));
    EXPECT_TRUE (statesAreZero (m.getVowel1Right()));
    EXPECT_TRUE (statesAreZero (m.getVowel2Right()));
    EXPECT_TRUE (statesAreZero (m.getAirRight()));
}

TEST (FilterModule, IdenticalChannelsAfterResetGiveIdenticalOutput)
{
    for (bool freqMode : { true, false })
    {
        SCOPED_TRACE (freqMode ? "FREQ" : "BLEND");
        Module m;
        m.setModMode (freqMode);
        // Starting at -0.3 and rising by 0.0005 per frame, the modulation moves w across frames in
        // both modes.
        m.setModulationSource (std::make_shared<ScriptedSource> (-0.3, 0.0005));
        auto left = noise (1000, 7), right = noise (1000, 8);
        m.process2in2out (left.data(), right.data(), left.size());

        // Equal channels only need both channel sets to see the same w on each frame, so the test
        // does not depend on the source's own position after reset.
        m.reset();
        for (const auto* f : { &m.getVowel1Left(), &m.getVowel1Right(), &m.getVowel2Left(), &m.getVowel2Right(),
                               &m.getAirLeft(), &m.getAirRight() })
            EXPECT_TRUE (statesAreZero (*f));

        auto a = noise (2000, 9);
        auto b = a;
        // Both channels get the same noise, so zeroed states and shared tuning must give identical
        // outputs.
        m.process2in2out (a.data(), b.data(), a.size());
        EXPECT_EQ (a, b);
    }
}

TEST (FilterModule, SettersLeaveFilterStatesAlone)
{
    Module m;
    auto left = noise (256, 10), right = noise (256, 11);
    m.process2in2out (left.data(), right.data(), left.size());
    // A copy made after processing holds the states that the setters must not disturb.
    const Module before = m;

    m.setVowel1 (V::VOWEL_O);
    m.setVowel2 (V::VOWEL_U);
    m.setPosition (0.9);
    m.setMix (0.1);
    m.setAir (0.9);
    m.setOutputGain (0.3);
    m.setModMode (false);
    // The new sample rate must reach both bands of all six filters while their states stay as they
    // were.
    m.setSampleRate (96000.0);

    expectStatesEqual (m.getVowel1Left(), before.getVowel1Left());
    expectStatesEqual (m.getVowel2Right(), before.getVowel2Right());
    expectStatesEqual (m.getAirRight(), before.getAirRight());
    for (const auto* f : { &m.getVowel1Left(), &m.getVowel1Right(), &m.getVowel2Left(), &m.getVowel2Right(),
                           &m.getAirLeft(), &m.getAirRight() })
        for (size_t k = 0; k < 2; ++k)
            EXPECT_EQ (f->getFilter (k).getSampleRate(), 96000.0);
}

TEST (FilterModule, ExtrapolatedFormantAboveNyquistStaysFiniteAndBounded)
{
    // E -> A with w = 30 puts formant 1 at 12400 Hz, above 11025 Hz.
    const double rates[] = { 8000.0, 22050.0, 44100.0, 96000.0, 384000.0 };
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        Module m;
        // Nyquist runs from 4000 to 192000 Hz across these rates, so the 12400 Hz band lies above
        // it at the two lowest rates and below it at the rest.
        m.setSampleRate (rate);
        m.setVowel1 (V::VOWEL_E);
        m.setVowel2 (V::VOWEL_A);
        m.setPosition (1.0);
        m.setOutputGain (2.0);
        // With E to A and position 1, a modulation of 29 gives w = 30, which also extrapolates
        // band 1 to 2100 - 30 * 950 = -26400 Hz at -24 + 30 * 20 = 576 dB.
        m.setModulationSource (std::make_shared<ScriptedSource> (29.0));

        auto left = noise (20000, 12), right = noise (20000, 13);
        m.process2in2out (left.data(), right.data(), left.size());
        // The cutoff stays 12400 Hz at every rate, because the stored range runs to 20000 Hz
        // whatever the sample rate.
        EXPECT_EQ (m.getVowel1Left().getFilter (0).getCutoff(), 12400.0);
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        }
        // With output gain 2, the output must stay finite and under 400 in magnitude over 20000
        // frames.
        EXPECT_LT (peak, 400.0f);
    }
}

TEST (FilterModule, WithoutSourceTheModulationIsZero)
{
    Module m;
    // No source is set, so w is the position alone, and 0.25 gives the A-to-E values 700 Hz,
    // 1387.5 Hz and -9 dB.
    m.setPosition (0.25);
    float x = 0.0f;
    m.process1in1out (&x, 1);
    expectFormants (m.getVowel1Left(), 700.0, 0.0, 1387.5, -9.0);
}

TEST (FilterModule, DoubleModuleMatchesFloatModuleClosely)
{
    CLCore::Quillfen::QuillfenFilterModule<double> d;
    Module f;
    d.setPosition (0.7);
    f.setPosition (0.7);
    auto input = noise (4000, 14);
    for (float x : input)
    {
        double yd = x;
        float yf = x;
        d.process1in1out (&yd, 1);
        f.process1in1out (&yf, 1);
        // The tolerance grows with the output level: about 1e-3 absolute near zero, and relative
        // for larger samples.
        ASSERT_NEAR (yf, yd, 1e-3 * (1.0 + std::abs (yd)));
    }
}

namespace
{
// Repeats each value of a short ramp for `hold` samples, as the LFO does
// between table points.
class HeldRampSource : public CLCore::ModulationSource<double>
{
public:
    explicit HeldRampSource (int holdSamples) : hold (holdSamples) {}

protected:
    // Integer division holds each step for hold calls, and modulo 97 wraps the ramp, so values run
    // from -0.6 to -0.6 + 0.013 * 96 = 0.648.
    double getNextOutputImpl (double) override { return -0.6 + 0.013 * ((count++ / hold) % 97); }
    // Reset restarts the ramp from its first value.
    void resetImpl() override { count = 0; }

private:
    int hold;
    int count = 0;
};
} // namespace

TEST (FilterModule, FreqModeMatchesRetuningOnEverySampleBitForBit)
{
    for (bool stereo : { false, true })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        Module m;
        m.setVowel1 (V::VOWEL_O);
        m.setVowel2 (V::VOWEL_I);
        m.setPosition (0.4);
        m.setSampleRate (48000.0);
        // A hold of 11 changes w only every 11 frames, so most frames repeat the previous weight.
        auto source = std::make_shared<HeldRampSource> (11);
        m.setModulationSource (source);

        // Reference: the same filters, retuned on every sample.
        HeldRampSource refSource (11);
        FormantFilter ref1[2], ref2[2], refAir[2];
        for (int c = 0; c < 2; ++c)
        {
            for (auto* f : { &ref1[c], &ref2[c], &refAir[c] })
                f->setSampleRate (48000.0);
            ref2[c].setFormants (m.getVowelFormants (V::VOWEL_I));
            refAir[c].setFormants (Module::AIR_FORMANTS);
        }

        const auto left = noise (4096, 7), right = noise (4096, 8);
        auto outL = left, outR = right;
        if (stereo)
            m.process2in2out (outL.data(), outR.data(), outL.size());
        else
            m.process1in1out (outL.data(), outL.size());

        const int channels = stereo ? 2 : 1;
        for (size_t i = 0; i < left.size(); ++i)
        {
            const float in[2] = { left[i], right[i] };
            // The reference source gets the same per-frame input as the module's source: the float
            // average of both channels in stereo, and the left sample in mono.
            const double w = 0.4 + refSource.getNextOutput (stereo ? (double) ((in[0] + in[1]) * 0.5f) : (double) in[0]);
            // interpolatedFormants gives the formants for this weight, which FREQ mode should have
            // loaded.
            const auto formants = m.interpolatedFormants (w);
            ref1[0].setFormants (formants);
            ref1[1].setFormants (formants);
            for (int c = 0; c < channels; ++c)
            {
                const double y1 = ref1[c].processSample (in[c]);
                const double y2 = ref2[c].processSample (in[c]);
                const double ya = refAir[c].processSample (in[c]);
                // Uses the defaults of mix 1, air 0.5 and gain 1, with FREQ mode weighting vowel 1
                // by 1 and vowel 2 by 0, written in the same order as the BLEND formula so the
                // float result matches bit for bit.
                const double out = (((1.0 * y1) * 1.0 + 0.0 * (double) in[c]) + (y2 * 0.0) * 1.0 + (ya * 0.5) * 1.0) * 1.0;
                ASSERT_EQ ((c == 0 ? outL : outR)[i], static_cast<float> (out)) << "sample " << i << " channel " << c;
            }
        }
    }
}

TEST (FilterModule, FreqModeRetunesAfterVowelsOrSampleRateChangeEvenAtTheSameWeight)
{
    // Processes one sample, then checks that the vowel-1 left filter holds the formants for weight
    // w.
    const auto expectMorphAt = [] (Module& m, double w) {
        float x = 0.1f;
        m.process1in1out (&x, 1);
        const auto f = m.interpolatedFormants (w);
        expectFormants (m.getVowel1Left(), f[0].frequency, f[0].gaindB, f[1].frequency, f[1].gaindB);
    };

    Module m;
    m.setPosition (0.3);
    expectMorphAt (m, 0.3);

    m.setVowel1 (V::VOWEL_A); // reloads plain vowel A into the vowel-1 filters
    // The weight is still 0.3, yet the next sample must replace the plain vowel A with the
    // interpolated formants.
    expectMorphAt (m, 0.3);

    m.setVowel2 (V::VOWEL_U);
    // A new vowel 2 changes the target formants at an unchanged weight, so they must be
    // recomputed.
    expectMorphAt (m, 0.3);

    // Loading vowel A while in BLEND mode, then switching back to FREQ, must still lead to a
    // retune on the next sample.
    m.setModMode (false);
    m.setVowel1 (V::VOWEL_A);
    m.setModMode (true);
    expectMorphAt (m, 0.3);
}
