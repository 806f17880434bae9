/*
 * Tests a templated state-variable filter through its setters, getters and one-sample processBlock
 * calls. Coefficients g and h are checked exactly against tangent formulas computed here, and
 * outputs are checked against hand-run recurrences and against measured sine and DC responses.
 * Helpers drive the filter: responseAmplitude and dcResponse feed a sine or a constant and measure
 * the result, excite leaves non-zero states s1 and s2 and restores the mode, and longRunPeak runs
 * a copy through noise and a Nyquist tone in each filtering mode. Float and double filters usually
 * get identical setter calls so their rounding can be compared. Several tests rely on setters
 * leaving the states alone until reset.
 */
#include "dsp/TPTSVFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using CLCore::TPTSVF::TPTSVFilter;
using Mode = CLCore::TPTSVF::Parameters::ModeParameter;

namespace
{
constexpr double pi = 3.141592653589793;

// Steady-state amplitude of the filter's response to a unit sine, measured by
// quadrature over whole periods after the transient has died away.
template <typename T>
double responseAmplitude (TPTSVFilter<T>& filter, double frequency, double sampleRate)
{
    // Lets one second of samples pass before measuring, 48000 at 48 kHz, so the start-up transient
    // has died away.
    const int settle = (int) sampleRate;
    // At 48 kHz, 9600 samples are 0.2 s, which hold 200 periods of 1000 Hz, 96 of 480 Hz and 20 of
    // 100 Hz.
    const int measure = 9600; // whole periods for the frequencies used below
    double sinSum = 0.0, cosSum = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        // Phase is computed from n on each sample rather than accumulated, so it carries no
        // rounding drift across the 57600-sample run at 48 kHz.
        const double phase = 2.0 * pi * frequency * n / sampleRate;
        T x = static_cast<T> (std::sin (phase));
        // processBlock works in place on a one-sample block, so x holds the filter output after
        // the call.
        filter.processBlock (&x, 1);
        if (n >= settle)
        {
            // Correlating the output with the input's sine and cosine gives its in-phase and
            // quadrature parts; over whole periods the double-frequency terms sum to zero.
            sinSum += x * std::sin (phase);
            cosSum += x * std::cos (phase);
        }
    }
    // An output A·sin(phase + φ) makes the sums A·N/2·cos φ and A·N/2·sin φ, so hypot gives A·N/2
    // and the factor 2/N recovers A; for A = 1 and N = 9600 that is 2 × 4800 / 9600 = 1.
    return 2.0 * std::hypot (sinSum, cosSum) / measure;
}

// Feeds a constant 1 for two seconds and returns the last output, the settled step response; y is
// set back to 1 on each pass because processBlock overwrote it with the output.
template <typename T>
T dcResponse (TPTSVFilter<T>& filter, double sampleRate)
{
    T y = 0;
    for (int n = 0; n < (int) (2 * sampleRate); ++n)
    {
        y = 1;
        filter.processBlock (&y, 1);
    }
    return y;
}

// Compares every setting and the derived g and h with exact equality, but not the states s1 and
// s2, which callers check on their own.
template <typename T>
void expectSameSettings (const TPTSVFilter<T>& a, const TPTSVFilter<T>& b)
{
    EXPECT_EQ (a.getSampleRate(), b.getSampleRate());
    EXPECT_EQ (a.getCutoff(), b.getCutoff());
    EXPECT_EQ (a.getQ(), b.getQ());
    EXPECT_EQ (a.getGain(), b.getGain());
    EXPECT_EQ (a.getMode(), b.getMode());
    EXPECT_EQ (a.getG(), b.getG());
    EXPECT_EQ (a.getH(), b.getH());
}

// Leaves the filter with non-zero states.
template <typename T>
void excite (TPTSVFilter<T>& filter)
{
    // Saves the mode and switches to lowpass for the run, because in bypass the states are never
    // updated; the 0.5 offset gives the input a DC part so both states end non-zero, and the saved
    // mode is put back afterwards.
    const int mode = filter.getMode();
    filter.setMode (Mode::LOWPASS);
    for (int n = 0; n < 37; ++n)
    {
        T x = static_cast<T> (std::sin (0.3 * n) + 0.5);
        filter.processBlock (&x, 1);
    }
    filter.setMode (mode);
}
} // namespace

TEST (TPTSVFilter, StartsWithTheDefaultsInBypass)
{
    // A default filter is in bypass at 44100 Hz with cutoff 20, Q 0.5 and gain 1; g is the double
    // tangent rounded to float, so the comparison can be exact.
    TPTSVFilter<float> f;
    EXPECT_EQ (f.getSampleRate(), 44100.0);
    EXPECT_EQ (f.getCutoff(), 20.0);
    EXPECT_EQ (f.getQ(), 0.5);
    EXPECT_EQ (f.getGain(), 1.0);
    EXPECT_EQ (f.getMode(), Mode::BYPASS);
    EXPECT_EQ (f.getS1(), 0.0f);
    EXPECT_EQ (f.getS2(), 0.0f);
    EXPECT_EQ (f.getG(), static_cast<float> (std::tan (20.0 * pi / 44100.0)));
}

TEST (TPTSVFilter, CoefficientsRoundToTheSampleTypeWhereTheFormulaSays)
{
    struct Case
    {
        double cutoff, q, sampleRate;
    };
    const Case cases[] = { { 20.0, 0.5, 44100.0 }, { 800.0, 10.0, 48000.0 }, { 3500.0, 0.1, 96000.0 },
                           { 20000.0, 20.0, 44100.0 }, { 1150.0, 10.0, 8000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cutoff);
        TPTSVFilter<float> f;
        TPTSVFilter<double> d;
        f.setSampleRate (c.sampleRate);
        d.setSampleRate (c.sampleRate);
        f.setCutoff (c.cutoff);
        d.setCutoff (c.cutoff);
        f.setQ (c.q);
        d.setQ (c.q);

        // The double filter must match tan(π·fc/fs) and h = 1/((g/q + 1) + g²) bit for bit, with
        // the additions grouped as written, since regrouping can change the last bit.
        const double gd = std::tan (c.cutoff * pi / c.sampleRate);
        EXPECT_EQ (d.getG(), gd);
        EXPECT_EQ (d.getH(), 1.0 / ((gd / c.q + 1.0) + gd * gd));

        // For float, g is the double tangent rounded once, g² is a float product, and h is formed
        // in double from those float values and rounded once at the end.
        const float gf = static_cast<float> (gd);
        const float gg = gf * gf;
        EXPECT_EQ (f.getG(), gf);
        EXPECT_EQ (f.getH(), static_cast<float> (1.0 / (((double) gf / c.q + 1.0) + (double) gg)));
    }
}

TEST (TPTSVFilter, FloatFilterEvaluatesTheHighPassStepInDouble)
{
    // yH is computed in double from the widened float values and rounded
    // once; the integrator updates and the gain are float operations.
    for (int mode : { (int) Mode::LOWPASS, (int) Mode::BANDPASS, (int) Mode::HIGHPASS })
    {
        TPTSVFilter<float> f;
        f.setSampleRate (48000.0);
        f.setMode (mode);
        f.setCutoff (1234.5);
        f.setQ (7.3);
        f.setGain (0.77);

        // g and h are read from the filter itself, so only the per-sample step is under test here.
        const float g = f.getG(), h = f.getH(), gain = 0.77f;
        float s1 = 0.0f, s2 = 0.0f;
        for (int n = 0; n < 200; ++n)
        {
            const float x = static_cast<float> (std::sin (0.37 * n) * 0.9);
            // The damping term is 1/Q + g with Q taken as the double 7.3, and x, s1, s2, g and h
            // are all widened from float before the single rounding.
            const float yH = static_cast<float> (((double) x - (1.0 / 7.3 + (double) g) * (double) s1 - (double) s2) * (double) h);
            // Each trapezoidal integrator outputs g·input + state and then stores g·input +
            // output, so its state grows by 2g·input per sample.
            const float yB = g * yH + s1;
            s1 = g * yH + yB;
            const float yL = g * yB + s2;
            s2 = g * yB + yL;
            const float expected = gain * (mode == Mode::BANDPASS ? yB : mode == Mode::HIGHPASS ? yH : yL);

            float y = x;
            f.processBlock (&y, 1);
            // ASSERT_EQ stops at the first mismatching sample instead of reporting every later
            // one.
            ASSERT_EQ (y, expected) << "mode " << mode << " sample " << n;
        }
    }
}

TEST (TPTSVFilter, SettersClamp)
{
    // All cases run on one filter in order, and each read sees its own setter's clamp: cutoff to
    // [0, 20000], Q to [0.1, 20], gain to [0, 2] and mode to [1, 4].
    TPTSVFilter<float> f;
    const struct
    {
        // Captureless generic lambdas convert to these plain function pointers, which lets one
        // table hold each setter and getter pair.
        void (*apply) (TPTSVFilter<float>&);
        double (*read) (const TPTSVFilter<float>&);
        double expected;
    } cases[] = {
        { [] (auto& x) { x.setCutoff (25000.0); }, [] (const auto& x) { return x.getCutoff(); }, 20000.0 },
        { [] (auto& x) { x.setCutoff (-5.0); }, [] (const auto& x) { return x.getCutoff(); }, 0.0 },
        { [] (auto& x) { x.setQ (0.0); }, [] (const auto& x) { return x.getQ(); }, 0.1 },
        { [] (auto& x) { x.setQ (30.0); }, [] (const auto& x) { return x.getQ(); }, 20.0 },
        { [] (auto& x) { x.setGain (3.0); }, [] (const auto& x) { return x.getGain(); }, 2.0 },
        { [] (auto& x) { x.setGain (-1.0); }, [] (const auto& x) { return x.getGain(); }, 0.0 },
        { [] (auto& x) { x.setMode (0); }, [] (const auto& x) { return (double) x.getMode(); }, 1.0 },
        { [] (auto& x) { x.setMode (7); }, [] (const auto& x) { return (double) x.getMode(); }, 4.0 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        cases[i].apply (f);
        EXPECT_EQ (cases[i].read (f), cases[i].expected) << "case " << i;
    }
}

TEST (TPTSVFilter, NonFiniteOrNonPositiveSettingsAreIgnored)
{
    TPTSVFilter<float> f;
    // Every setting is moved off its default and the states are excited, so any setting a bad
    // value changed would differ from the snapshot.
    f.setMode (Mode::BANDPASS);
    f.setCutoff (1000.0);
    f.setQ (4.0);
    f.setGain (1.5);
    f.setSampleRate (48000.0);
    excite (f);

    // Copying the filter takes a snapshot of its settings, coefficients and states together.
    const TPTSVFilter<float> before = f;
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity() };
    for (double v : bad)
    {
        f.setCutoff (v);
        f.setQ (v);
        f.setGain (v);
        f.setSampleRate (v);
    }
    // Zero and negative rates are ignored too; the other setters are not tried with these, since
    // they clamp 0 and negatives instead of ignoring them.
    f.setSampleRate (0.0);
    f.setSampleRate (-44100.0);

    expectSameSettings (f, before);
    EXPECT_EQ (f.getS1(), before.getS1());
    EXPECT_EQ (f.getS2(), before.getS2());

    float x = 0.25f;
    f.processBlock (&x, 1);
    // One sample processed after all the bad calls must still come out finite.
    EXPECT_TRUE (std::isfinite (x));
}

TEST (TPTSVFilter, BypassPassesSamplesBitForBitAndKeepsStates)
{
    // The filter stays in the default bypass mode; the cutoff and the gain of 2 are set so that
    // any filtering or scaling would change the samples.
    TPTSVFilter<float> f;
    f.setCutoff (500.0);
    f.setGain (2.0);
    excite (f);
    const float s1 = f.getS1(), s2 = f.getS2();
    // excite must have moved the states, or the state checks below would pass without proving
    // anything.
    ASSERT_NE (s1, 0.0f);

    // The values include -0.0f, which == cannot tell apart from 0.0f, and a tiny 1e-30f, so memcmp
    // compares the bit patterns.
    std::vector<float> samples { 0.1f, -0.7f, 1e-30f, 3.5f, -0.0f, 123.456f };
    const auto original = samples;
    f.processBlock (samples.data(), samples.size());

    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ (std::memcmp (&samples[i], &original[i], sizeof (float)), 0) << i;
    EXPECT_EQ (f.getS1(), s1);
    EXPECT_EQ (f.getS2(), s2);
}

TEST (TPTSVFilter, EveryModePeaksWithQTimesGainAtTheCutoff)
{
    struct Case
    {
        int mode;
        double cutoff, q, gain, sampleRate;
    };
    // Each cutoff makes a whole number of periods in 9600 samples at 48 kHz, as responseAmplitude
    // needs.
    const Case cases[] = {
        { Mode::BANDPASS, 1000.0, 10.0, 1.0, 48000.0 }, { Mode::BANDPASS, 480.0, 0.5, 2.0, 48000.0 },
        { Mode::BANDPASS, 100.0, 20.0, 0.631, 48000.0 }, { Mode::LOWPASS, 1000.0, 2.0, 1.0, 48000.0 },
        { Mode::HIGHPASS, 1000.0, 3.0, 0.5, 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " cutoff " << c.cutoff << " q " << c.q);
        // Float and double filters get the same setter calls, so one case checks both precisions
        // at different tolerances.
        TPTSVFilter<float> f;
        TPTSVFilter<double> d;
        f.setSampleRate (c.sampleRate);
        d.setSampleRate (c.sampleRate);
        f.setMode (c.mode);
        f.setCutoff (c.cutoff);
        f.setQ (c.q);
        f.setGain (c.gain);
        d.setMode (c.mode);
        d.setCutoff (c.cutoff);
        d.setQ (c.q);
        d.setGain (c.gain);

        // The response at the cutoff should be q times gain in every mode, for example 20 × 0.631
        // = 12.62 for the narrow 100 Hz bandpass; double must agree to one part in a million and
        // float to one in a thousand.
        const double expected = c.q * c.gain;
        EXPECT_NEAR (responseAmplitude (d, c.cutoff, c.sampleRate), expected, 1e-6 * expected);
        EXPECT_NEAR (responseAmplitude (f, c.cutoff, c.sampleRate), expected, 1e-3 * expected);
    }
}

TEST (TPTSVFilter, DcResponseOfEachMode)
{
    const struct
    {
        int mode;
        double expected;
    } cases[] = { { Mode::LOWPASS, 0.7 }, { Mode::BANDPASS, 0.0 }, { Mode::HIGHPASS, 0.0 } };

    for (const auto& c : cases)
    {
        // With gain 0.7 a lowpass turns a constant input into 0.7, while bandpass and highpass
        // settle to 0; two seconds at 48 kHz bring all three within 1e-9.
        TPTSVFilter<double> d;
        d.setSampleRate (48000.0);
        d.setMode (c.mode);
        d.setCutoff (1000.0);
        d.setQ (2.0);
        d.setGain (0.7);
        EXPECT_NEAR (dcResponse (d, 48000.0), c.expected, 1e-9) << "mode " << c.mode;
    }
}

TEST (TPTSVFilter, ZeroCutoffFreezesTheStates)
{
    // From rest: low- and band-pass give 0, high-pass gives gain * x.
    for (int mode : { (int) Mode::LOWPASS, (int) Mode::BANDPASS, (int) Mode::HIGHPASS })
    {
        TPTSVFilter<double> d;
        // Zero cutoff gives g = 0 and h = 1/(0/q + 1 + 0) = 1, so the integrators add nothing.
        d.setCutoff (0.0);
        d.setMode (mode);
        d.setGain (1.5);
        EXPECT_EQ (d.getG(), 0.0);
        EXPECT_EQ (d.getH(), 1.0);
        double x = 0.8;
        d.processBlock (&x, 1);
        // From zero states yH = 0.8 · 1 = 0.8 and yB = yL = 0, so highpass gives 1.5 × 0.8 = 1.2
        // and the other modes give 0.
        EXPECT_DOUBLE_EQ (x, mode == Mode::HIGHPASS ? 1.2 : 0.0) << "mode " << mode;
    }

    // With states set, they are held and each mode reads them.
    TPTSVFilter<double> d;
    d.setCutoff (300.0);
    d.setQ (2.0);
    d.setGain (1.5);
    excite (d);
    // The cutoff drops to zero after excite; because setters keep the states, s1 and s2 stay at
    // their excited values.
    d.setCutoff (0.0);
    const double s1 = d.getS1(), s2 = d.getS2();
    // With g = 0, yB = s1 and yL = s2, while yH = 0.4 − (1/2 + 0)·s1 − s2 for Q = 2; each output
    // is then scaled by gain 1.5.
    const struct
    {
        int mode;
        double expected;
    } cases[] = { { Mode::BANDPASS, 1.5 * s1 }, { Mode::LOWPASS, 1.5 * s2 }, { Mode::HIGHPASS, 1.5 * (0.4 - s1 / 2.0 - s2) } };
    for (const auto& c : cases)
    {
        d.setMode (c.mode);
        // Three samples per mode show the output does not drift, since every state update adds
        // 2g·input = 0.
        for (int n = 0; n < 3; ++n)
        {
            double x = 0.4;
            d.processBlock (&x, 1);
            EXPECT_NEAR (x, c.expected, 1e-12) << "mode " << c.mode;
        }
        EXPECT_EQ (d.getS1(), s1);
        EXPECT_EQ (d.getS2(), s2);
    }
}

TEST (TPTSVFilter, SettersAndResetTouchOnlyWhatTheyOwn)
{
    TPTSVFilter<float> f;
    f.setMode (Mode::BANDPASS);
    f.setCutoff (700.0);
    f.setQ (10.0);
    excite (f);
    // These are the coefficients for 700 Hz at the default 44100 Hz rate.
    const float g = f.getG(), h = f.getH(), s1 = f.getS1(), s2 = f.getS2();

    // Gain scales only the output, so g and h must not move.
    f.setGain (0.3);
    EXPECT_EQ (f.getG(), g);
    EXPECT_EQ (f.getH(), h);

    // A new rate changes g for the same 700 Hz cutoff but must keep the filter's states.
    f.setSampleRate (96000.0);
    EXPECT_NE (f.getG(), g);
    EXPECT_EQ (f.getS1(), s1);
    EXPECT_EQ (f.getS2(), s2);

    const TPTSVFilter<float> settings = f;
    // reset clears only the states; settings and coefficients must still equal the copy taken just
    // before.
    f.reset();
    EXPECT_EQ (f.getS1(), 0.0f);
    EXPECT_EQ (f.getS2(), 0.0f);
    expectSameSettings (f, settings);

    excite (f);
    const float t1 = f.getS1(), t2 = f.getS2();
    // An empty block with a null pointer must be accepted and leave the states as they were.
    f.processBlock (nullptr, 0);
    EXPECT_EQ (f.getS1(), t1);
    EXPECT_EQ (f.getS2(), t2);
}

namespace
{
// Expects g rounded to T, and h from the formula with g² rounded to T before widening and with the
// filter's own Q, so it holds after any setQ clamp; for double the casts change nothing.
template <typename T>
void expectCoefficientsOfG (const TPTSVFilter<T>& f, double expectedG)
{
    const T g = static_cast<T> (expectedG);
    EXPECT_EQ (f.getG(), g);
    EXPECT_EQ (f.getH(), static_cast<T> (1.0 / (((double) g / f.getQ() + 1.0) + (double) static_cast<T> (g * g))));
}

// Largest output of the filter over a long run of noise and of a signal at
// Nyquist, in each filtering mode; infinity as soon as anything diverges.
template <typename T>
double longRunPeak (TPTSVFilter<T> f, int samples)
{
    // f arrives as a copy, so the caller's filter keeps its states and mode.
    double peak = 0.0;
    for (int mode : { (int) Mode::LOWPASS, (int) Mode::BANDPASS, (int) Mode::HIGHPASS })
        for (bool alternating : { false, true })
        {
            // Each of the six runs starts from reset and reseeds the generator with 11, so every
            // mode sees the same noise.
            f.reset();
            f.setMode (mode);
            std::mt19937 rng (11);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            for (int n = 0; n < samples; ++n)
            {
                // The alternating input flips sign on every sample, a full-scale tone at Nyquist.
                T x = alternating ? static_cast<T> ((n & 1) != 0 ? 1 : -1) : static_cast<T> (noise (rng));
                f.processBlock (&x, 1);
                // Written as "not ≤" so that a NaN output, for which every comparison is false,
                // also returns infinity.
                if (! (std::abs ((double) x) <= 1.0e6))
                    return std::numeric_limits<double>::infinity();
                // The peak is taken over all six runs, not per mode.
                peak = std::max (peak, std::abs ((double) x));
            }
        }
    return peak;
}
} // namespace

TEST (TPTSVFilter, EveryCutoffBelowNyquistUsesTheTangentPrewarp)
{
    const struct
    {
        double rate, cutoff;
    } cases[] = {
        { 32000.0, 15800.0 }, // was held at 0.49 x rate once: g must be 50.92, not 31.82
        { 22050.0, 11000.0 },
        { 40000.0, 19990.0 },
        { 8000.0, 3995.0 },
        { 44100.0, 20000.0 },
        { 384000.0, 20000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.cutoff << " Hz at " << c.rate << " Hz");
        // Every case is below Nyquist, so g must be the plain tangent in both precisions; most
        // cases lie within 200 Hz of half the rate, while 20000 Hz at 384 kHz checks a small g.
        const double expected = std::tan (c.cutoff * pi / c.rate);
        TPTSVFilter<float> f;
        TPTSVFilter<double> d;
        f.setSampleRate (c.rate);
        d.setSampleRate (c.rate);
        // Q is set before the cutoff here; h is checked against the filter's Q either way.
        f.setQ (7.0);
        d.setQ (7.0);
        f.setCutoff (c.cutoff);
        d.setCutoff (c.cutoff);
        expectCoefficientsOfG (f, expected);
        expectCoefficientsOfG (d, expected);
    }

    // Double filters keep the formula right up to Nyquist, where g runs into
    // the millions.
    for (double rate : { 8000.0, 32000.0, 40000.0 })
    {
        SCOPED_TRACE (rate);
        TPTSVFilter<double> d;
        d.setSampleRate (rate);
        // Being 0.001 Hz below Nyquist leaves the angle about 3.9e-7 short of π/2 at 8000 Hz, so g
        // is about 2.5 million.
        d.setCutoff (rate / 2.0 - 0.001);
        expectCoefficientsOfG (d, std::tan ((rate / 2.0 - 0.001) * pi / rate));
        EXPECT_GT (d.getG(), 1.0e6);
    }
}

TEST (TPTSVFilter, CutoffsAtOrAboveNyquistAreHeldFiniteAndStable)
{
    const struct
    {
        double rate, cutoff;
    } cases[] = {
        { 8000.0, 4000.0 },   // exactly Nyquist
        { 40000.0, 20000.0 }, // the largest cutoff, exactly Nyquist
        { 8000.0, 20000.0 },
        { 22050.0, 15000.0 },
        { 32000.0, 16000.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.cutoff << " Hz at " << c.rate << " Hz");
        TPTSVFilter<float> f;
        TPTSVFilter<double> d;
        f.setSampleRate (c.rate);
        d.setSampleRate (c.rate);
        for (double q : { 0.1, 0.5, 20.0 })
        {
            SCOPED_TRACE (q);
            f.setQ (q);
            d.setQ (q);
            // Setting the cutoff after each Q checks the held g together with h recomputed for
            // that Q.
            f.setCutoff (c.cutoff);
            d.setCutoff (c.cutoff);
            EXPECT_EQ (f.getCutoff(), c.cutoff); // the setting itself is kept
            expectCoefficientsOfG (f, TPTSVFilter<float>::maxG);
            expectCoefficientsOfG (d, TPTSVFilter<double>::maxG);
            // With g held, runs of noise and a Nyquist tone must stay under 10 even at Q 20.
            EXPECT_LT (longRunPeak (f, 100000), 10.0);
            EXPECT_LT (longRunPeak (d, 100000), 10.0);
        }
    }

    // The double hold is the formula's own value at Nyquist, so g never
    // falls when the cutoff reaches it.
    EXPECT_EQ (TPTSVFilter<double>::maxG, std::tan (pi / 2.0));
}

// In float the state update diverges once g passes a few thousand, which the
// tangent reaches within a few hertz of Nyquist: there float filters hold g.
TEST (TPTSVFilter, FloatFilterJustBelowNyquistStaysStable)
{
    for (double rate : { 8000.0, 22050.0, 32000.0, 40000.0 })
        for (double belowNyquist : { 2.0, 0.5, 0.01 })
        {
            // Cutoffs 2, 0.5 and 0.01 Hz below Nyquist at each rate.
            const double cutoff = rate / 2.0 - belowNyquist;
            SCOPED_TRACE (testing::Message() << cutoff << " Hz at " << rate << " Hz");
            TPTSVFilter<float> f;
            f.setSampleRate (rate);
            f.setCutoff (cutoff);
            for (double q : { 0.5, 20.0 })
            {
                f.setQ (q);
                const double formula = std::tan (cutoff * pi / rate);
                // The expected g is the smaller of the formula and the float maxG, so the check
                // holds whichever side of the hold each cutoff falls on.
                expectCoefficientsOfG (f, std::min (formula, TPTSVFilter<float>::maxG));
                EXPECT_LT (longRunPeak (f, 100000), 10.0);
            }
        }
}

TEST (TPTSVFilter, StableAtEveryHostSampleRate)
{
    // Common host rates from 8 to 384 kHz are paired with cutoffs that include 0, values at and
    // above Nyquist for the low rates, and the 20000 Hz maximum.
    const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
    const double cutoffs[] = { 0.0, 20.0, 3500.0, 3999.0, 4000.0, 11025.0, 15990.0, 20000.0 };

    // One generator serves all cases, so each case gets different noise, and seed 11 fixes the
    // whole sequence.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (double rate : rates)
        for (double cutoff : cutoffs)
            for (int mode : { (int) Mode::LOWPASS, (int) Mode::BANDPASS, (int) Mode::HIGHPASS })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, cutoff " << cutoff << ", mode " << mode);
                TPTSVFilter<float> f;
                f.setSampleRate (rate);
                f.setMode (mode);
                f.setQ (20.0);
                f.setGain (2.0);
                f.setCutoff (cutoff);
                ASSERT_TRUE (std::isfinite (f.getG()) && f.getG() >= 0.0f);
                // h must lie in (0, 1]: with g ≥ 0 and q > 0, the denominator g/q + 1 + g² is at
                // least 1.
                ASSERT_TRUE (std::isfinite (f.getH()) && f.getH() > 0.0f && f.getH() <= 1.0f);

                float peak = 0.0f;
                for (int n = 0; n < 4000; ++n)
                {
                    float x = noise (rng);
                    f.processBlock (&x, 1);
                    peak = std::max (peak, std::abs (x));
                }
                EXPECT_TRUE (std::isfinite (peak));
                // By the peak test, Q 20 and gain 2 give 40 at the cutoff; the bound of 200 leaves
                // room above that.
                EXPECT_LT (peak, 200.0f);
            }
}

TEST (TPTSVFilter, CopiedSettingsFilterExactlyLikeTheSetterCalls)
{
    // source and bySetters get identical setter calls, while byCopy gets only copySettingsFrom and
    // must then filter bit for bit like bySetters.
    CLCore::TPTSVF::TPTSVFilter<float> source, bySetters, byCopy;
    for (auto* f : { &source, &bySetters })
    {
        f->setSampleRate (48000.0);
        // The mode is given as the raw int 3, inside the clamped range of 1 to 4.
        f->setMode (3);
        f->setQ (7.5);
        f->setCutoff (1234.5);
        f->setGain (0.75);
    }
    byCopy.copySettingsFrom (source);

    float a = 0.5f, b = 0.5f;
    // After each sample, the comma expression loads the same sine value into both a and b, so the
    // two filters always see identical input.
    for (int i = 0; i < 256; ++i, a = b = (float) std::sin (i * 0.1))
    {
        bySetters.processBlock (&a, 1);
        byCopy.processBlock (&b, 1);
        ASSERT_EQ (a, b) << "sample " << i;
    }
    EXPECT_EQ (source.getS1(), 0.0f); // the source's state is not touched
}
