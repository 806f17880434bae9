/*
 * Checks a two-band formant filter whose bands are band-pass state-variable filters. Each band
 * starts at Q 10, 20 Hz, 44.1 kHz and unity gain. setFormants turns each formant's frequency and
 * decibel level into a clamped cutoff and a linear gain, and processSample returns the sum of the
 * bands. The tests compare that sum bit for bit with separately configured filters and measure the
 * steady peak at a formant. They also check that non-finite settings, rate changes and empty
 * blocks leave the band states alone while reset clears them.
 */
#include "dsp/FormantFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using CLCore::Quillfen::Formant;
using CLCore::TPTSVF::TPTSVFilter;
using Mode = CLCore::TPTSVF::Parameters::ModeParameter;
using FormantFilter = CLCore::Quillfen::QuillfenFormantFilter<float, 2>;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nanValue = std::numeric_limits<double>::quiet_NaN();

// Feeds 50 samples of a sine at 0.2 radians per sample so the band states are nonzero before a
// test copies or compares them.
void excite (FormantFilter& f)
{
    for (int n = 0; n < 50; ++n)
        f.processSample (static_cast<float> (std::sin (0.2 * n)));
}

// Skips one second of settling, then correlates 9600 output samples with a sine and a cosine at
// the input phase. For an output A·sin(phase + φ) the sums approach N·A/2·cos φ and N·A/2·sin φ,
// so twice their hypotenuse over N gives A.
double amplitudeAt (FormantFilter& f, double frequency, double sampleRate)
{
    // At 48 kHz the 9600 measured samples span 0.2 s, which is whole cycles for every tested
    // frequency: 200 at 1000 Hz, 96 at 480 Hz and 20 at 100 Hz. The cross terms therefore cancel.
    const int settle = (int) sampleRate, measure = 9600;
    double s = 0.0, c = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double phase = 2.0 * pi * frequency * n / sampleRate;
        const float y = f.processSample (static_cast<float> (std::sin (phase)));
        if (n >= settle)
        {
            s += y * std::sin (phase);
            c += y * std::cos (phase);
        }
    }
    return 2.0 * std::hypot (s, c) / measure;
}
} // namespace

TEST (FormantFilter, BandsAreBandPassWithQTen)
{
    FormantFilter f;
    for (size_t k = 0; k < FormantFilter::numFormants; ++k)
    {
        const auto& band = f.getFilter (k);
        EXPECT_EQ (band.getMode(), Mode::BANDPASS);
        EXPECT_EQ (band.getQ(), 10.0);
        EXPECT_EQ (band.getCutoff(), 20.0);
        EXPECT_EQ (band.getSampleRate(), 44100.0);
        EXPECT_EQ (band.getGain(), 1.0);
    }
}

TEST (FormantFilter, SetFormantsConvertsAndClamps)
{
    struct Case
    {
        Formant in[2];
        double cutoff[2], gain[2];
    };
    // 25000 Hz clamps to the 20000 Hz cutoff ceiling and −100 Hz clamps to 0. 6.1 dB gives about
    // 2.018, which clamps to the gain ceiling 2.0, while 6 dB gives 10^0.3 ≈ 1.995 unclamped. −300
    // dB gives 1e-15 and −∞ dB gives exactly 0.
    const Case cases[] = {
        { { { 800.0, 0.0 }, { 1150.0, -4.0 } }, { 800.0, 1150.0 }, { 1.0, std::pow (10.0, -4.0 / 20.0) } },
        { { { 25000.0, 6.1 }, { -100.0, -300.0 } }, { 20000.0, 0.0 }, { 2.0, 1e-15 } },
        { { { 2700.0, -15.0 }, { 3500.0, -inf } }, { 2700.0, 3500.0 }, { std::pow (10.0, -15.0 / 20.0), 0.0 } },
        { { { 20000.0, 6.0 }, { 0.0, 20.0 * std::log10 (2.0) } }, { 20000.0, 0.0 }, { std::pow (10.0, 0.3), 2.0 } },
    };

    for (const auto& c : cases)
    {
        FormantFilter f;
        EXPECT_TRUE (f.setFormants ({ c.in[0], c.in[1] }));
        for (size_t k = 0; k < 2; ++k)
        {
            SCOPED_TRACE (testing::Message() << c.in[k].frequency << " Hz, " << c.in[k].gaindB << " dB");
            EXPECT_EQ (f.getFilter (k).getCutoff(), c.cutoff[k]);
            EXPECT_NEAR (f.getFilter (k).getGain(), c.gain[k], 1e-12);
            EXPECT_GE (f.getFilter (k).getGain(), 0.0);
        }
    }
}

TEST (FormantFilter, NonFiniteFormantValuesKeepThePreviousSetting)
{
    FormantFilter f;
    f.setFormants ({ { { 800.0, -3.0 }, { 1150.0, -4.0 } } });
    excite (f);
    // The copy records cutoff, gain, G and S1 after excitation, so the checks below prove the
    // non-finite calls changed neither settings nor running state.
    const FormantFilter before = f;

    // The call still reports true when every value is NaN or infinite; the values are dropped, not
    // the call rejected.
    EXPECT_TRUE (f.setFormants ({ { { nanValue, nanValue }, { inf, inf } } }));
    EXPECT_TRUE (f.setFormants ({ { { -inf, nanValue }, { nanValue, nanValue } } }));
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ (f.getFilter (k).getCutoff(), before.getFilter (k).getCutoff());
        EXPECT_EQ (f.getFilter (k).getGain(), before.getFilter (k).getGain());
        EXPECT_EQ (f.getFilter (k).getG(), before.getFilter (k).getG());
        EXPECT_EQ (f.getFilter (k).getS1(), before.getFilter (k).getS1());
    }
    EXPECT_TRUE (std::isfinite (f.processSample (0.5f)));
}

TEST (FormantFilter, OutputIsTheSumOfTheBands)
{
    FormantFilter f;
    f.setSampleRate (48000.0);
    f.setFormants ({ { { 450.0, 0.0 }, { 800.0, -9.0 } } });

    TPTSVFilter<float> bands[2];
    const Formant formants[] = { { 450.0, 0.0 }, { 800.0, -9.0 } };
    for (int k = 0; k < 2; ++k)
    {
        bands[k].setSampleRate (48000.0);
        bands[k].setMode (Mode::BANDPASS);
        bands[k].setQ (10.0);
        bands[k].setCutoff (formants[k].frequency);
        bands[k].setGain (std::pow (10.0, formants[k].gaindB / 20.0));
    }

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 2000; ++n)
    {
        const float x = noise (rng);
        float a = x, b = x;
        bands[0].processBlock (&a, 1);
        bands[1].processBlock (&b, 1);
        // Equality is exact, so the filter must add the bands in this order starting from 0.0f in
        // float. Another summation order can differ by one rounding step.
        ASSERT_EQ (f.processSample (x), 0.0f + a + b) << n;
    }
}

TEST (FormantFilter, PeaksTwentyDecibelsAboveTheFormantLevel)
{
    const Formant cases[] = { { 1000.0, 0.0 }, { 480.0, -6.0 }, { 100.0, -20.0 }, { 1000.0, 6.0 } };
    for (const auto& formant : cases)
    {
        FormantFilter f;
        f.setSampleRate (48000.0);
        f.setFormants ({ { formant, { 15000.0, -inf } } }); // second band silent
        // At its centre frequency a band peaks at Q times its linear gain, so −6 dB is expected at
        // 10 × 0.501 ≈ 5.01, 20 dB above the formant level.
        const double expected = 10.0 * std::pow (10.0, formant.gaindB / 20.0);
        EXPECT_NEAR (amplitudeAt (f, formant.frequency, 48000.0), expected, 1e-3 * expected) << formant.frequency;
    }
}

TEST (FormantFilter, NegativeFrequencyBandOutputsNothingFromRest)
{
    FormantFilter f;
    // −550 Hz clamps to a 0 Hz cutoff, and the second band is at −∞ dB, so from zero state every
    // output sample must be exactly zero.
    f.setFormants ({ { { -550.0, 0.0 }, { 1000.0, -inf } } });
    EXPECT_EQ (f.getFilter (0).getCutoff(), 0.0);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ (f.processSample (static_cast<float> (std::sin (0.1 * n))), 0.0f);
}

TEST (FormantFilter, OnlyResetClearsTheBandStates)
{
    FormantFilter f;
    f.setFormants ({ { { 800.0, 0.0 }, { 1150.0, -4.0 } } });
    excite (f);
    const float s1[] = { f.getFilter (0).getS1(), f.getFilter (1).getS1() };
    ASSERT_NE (s1[0], 0.0f);

    // New rate, new formants and an empty null block must leave each band's S1 state unchanged;
    // only the settings move.
    f.setSampleRate (96000.0);
    f.setFormants ({ { { 400.0, 0.0 }, { 2100.0, -24.0 } } });
    f.processBlock (nullptr, 0);
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ (f.getFilter (k).getS1(), s1[k]);
        EXPECT_EQ (f.getFilter (k).getSampleRate(), 96000.0);
    }

    // reset zeroes both S1 and S2 but keeps the last cutoffs, 400 and 2100 Hz.
    f.reset();
    for (size_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ (f.getFilter (k).getS1(), 0.0f);
        EXPECT_EQ (f.getFilter (k).getS2(), 0.0f);
        EXPECT_EQ (f.getFilter (k).getCutoff(), k == 0 ? 400.0 : 2100.0);
    }
}

TEST (FormantFilter, FormantAboveNyquistStaysFiniteAndBounded)
{
    FormantFilter f;
    // The Nyquist frequency here is 11025 Hz, so both formants lie above it yet inside the 20000
    // Hz cutoff limit. One second of noise must stay finite with a peak under 200.
    f.setSampleRate (22050.0);
    f.setFormants ({ { { 12000.0, 6.0 }, { 20000.0, 6.0 } } });

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    float peak = 0.0f;
    for (int n = 0; n < 22050; ++n)
    {
        const float y = f.processSample (noise (rng));
        ASSERT_TRUE (std::isfinite (y)) << n;
        peak = std::max (peak, std::abs (y));
    }
    EXPECT_LT (peak, 200.0f);
}
