/*
 * Formant vowel filter for mono or stereo audio. For each sample, advanceModulation steps the
 * shared modulation source once, fed by the input or by the mono sum. Every channel then runs
 * through its vowel-1, vowel-2 and air banks, and mixOutput combines the results with the dry
 * signal. In FREQ mode the vowel-1 banks are retuned to formants interpolated between the two
 * vowel tables, and the vowel-2 weight is zero. loadedMorph and morphLoaded cache the last retune;
 * setVowel1, setVowel2 and setSampleRate clear that cache. The modulation source may be null, in
 * which case it contributes 0.
 */
#pragma once

#include "FormantFilter.h"
#include "ModulationSource.h"
#include "ParameterDefinition.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>

namespace CLCore::Quillfen
{
namespace Parameters
{
// Values are 1-based and are used minus one as the row index into vowelFormants.
class VowelParameter : public ParameterDefinition::BaseParameter<int>
{
public:
    using ParameterDefinition::BaseParameter<int>::BaseParameter;

    enum
    {
        VOWEL_A = 1,
        VOWEL_E = 2,
        VOWEL_I = 3,
        VOWEL_O = 4,
        VOWEL_U = 5
    };
};

inline const VowelParameter VOWEL (1, 5, 1);
inline const ParameterDefinition::RangedParameter<double> FILTER_POSITION (0.0, 1.0, 0.5);
inline const ParameterDefinition::RangedParameter<double> MIX (0.0, 1.0, 1.0);
inline const ParameterDefinition::RangedParameter<double> AIR (0.0, 1.0, 0.5);
inline const ParameterDefinition::RangedParameter<double> OUTPUTGAIN (0.0, 2.0, 1.0);
} // namespace Parameters

// The vowel filter for one or two channels. FREQ mode interpolates the
// formants of the two vowels by position + modulation and retunes the vowel-1
// filters every sample; BLEND mode cross-fades a vowel-1 and a vowel-2 filter.
// Two fixed air formants are added, then dry/wet mix and output gain.
template <typename T>
class QuillfenFilterModule
{
public:
    using FormantFilter = QuillfenFormantFilter<T, 2>;
    using FormantSet = typename FormantFilter::FormantSet;

    static constexpr int numVowels = 5;
    // At the bands' Q of 10 these peak at about +5 dB (2700 Hz) and −5 dB (3500 Hz). They are
    // loaded once and never retuned.
    static constexpr FormantSet AIR_FORMANTS { { { 2700.0, -15.0 }, { 3500.0, -25.0 } } };

    QuillfenFilterModule() noexcept
    {
        setVowel1 (Parameters::VowelParameter::VOWEL_A);
        setVowel2 (Parameters::VowelParameter::VOWEL_E);
        airLeft.setFormants (AIR_FORMANTS);
        airRight.setFormants (AIR_FORMANTS);
    }

    virtual ~QuillfenFilterModule() {}

    void setVowel1 (int newVowel) noexcept
    {
        // Clamping to 1…5 keeps the row index within 0…4; for example, 7 becomes 5, which is row 4
        // (325 Hz and 700 Hz).
        vowel1 = Parameters::VOWEL.clamp (newVowel);
        // The interpolation endpoint has changed, and the banks below now hold the plain vowel
        // rather than the morph, so the next FREQ-mode sample has to retune.
        morphLoaded = false;
        vowel1Left.setFormants (vowelFormants[(std::size_t) vowel1 - 1]);
        vowel1Right.setFormants (vowelFormants[(std::size_t) vowel1 - 1]);
    }

    void setVowel2 (int newVowel) noexcept
    {
        vowel2 = Parameters::VOWEL.clamp (newVowel);
        morphLoaded = false;
        vowel2Left.setFormants (vowelFormants[(std::size_t) vowel2 - 1]);
        vowel2Right.setFormants (vowelFormants[(std::size_t) vowel2 - 1]);
    }

    // Non-finite values are ignored: the previous setting stays.
    void setPosition (double v) noexcept { Parameters::FILTER_POSITION.assignClamped (position, v); }
    // Each of these clamps to its range: mix and air to 0…1, gain to 0…2.
    void setMix (double v) noexcept { Parameters::MIX.assignClamped (mix, v); }
    void setAir (double v) noexcept { Parameters::AIR.assignClamped (air, v); }
    void setOutputGain (double v) noexcept { Parameters::OUTPUTGAIN.assignClamped (outputGain, v); }

    // true: FREQ mode, false: BLEND mode.
    void setModMode (bool freqMode) noexcept { modMode = freqMode; }

    // A null source is allowed and gives a modulation of 0.
    void setModulationSource (std::shared_ptr<ModulationSource<double>> source) noexcept
    {
        modulationSource = std::move (source);
    }

    // A rate that is not positive and finite is ignored.
    void setSampleRate (double fs) noexcept
    {
        if (! (std::isfinite (fs) && fs > 0.0))
            return;

        sampleRate = fs;
        // Forces the next FREQ-mode sample to reload the interpolated formants into the vowel-1
        // banks.
        morphLoaded = false;
        vowel1Left.setSampleRate (fs);
        vowel1Right.setSampleRate (fs);
        vowel2Left.setSampleRate (fs);
        vowel2Right.setSampleRate (fs);
        airLeft.setSampleRate (fs);
        airRight.setSampleRate (fs);
    }

    // Only the filter states are cleared. The tunings, the morph cache and the modulation source
    // are left alone.
    void reset() noexcept
    {
        vowel1Left.reset();
        vowel1Right.reset();
        vowel2Left.reset();
        vowel2Right.reset();
        airLeft.reset();
        airRight.reset();
    }

    void process1in1out (T* samples, std::size_t numSamples) noexcept
    {
        for (std::size_t i = 0; i < numSamples; ++i)
        {
            const T x = samples[i];
            // The modulation steps before any filtering, so in FREQ mode this very sample already
            // passes through the retuned vowel-1 bank.
            const double blend = advanceModulation (static_cast<double> (x));
            // Every bank processes each sample whatever the mode, so the vowel-2 state keeps
            // advancing even while FREQ mode gives it zero weight.
            const T y1 = vowel1Left.processSample (x);
            const T y2 = vowel2Left.processSample (x);
            const T ya = airLeft.processSample (x);
            samples[i] = mixOutput (x, y1, y2, ya, blend);
        }
    }

    void process2in2out (T* left, T* right, std::size_t numSamples) noexcept
    {
        for (std::size_t i = 0; i < numSamples; ++i)
        {
            const T l = left[i];
            const T r = right[i];
            // Both channels share one modulation value taken from the mono average, so they get
            // the same morph or blend.
            const T monoIn = (l + r) * static_cast<T> (0.5);
            const double blend = advanceModulation (static_cast<double> (monoIn));
            const T y1L = vowel1Left.processSample (l);
            const T y1R = vowel1Right.processSample (r);
            const T y2L = vowel2Left.processSample (l);
            const T y2R = vowel2Right.processSample (r);
            const T yaL = airLeft.processSample (l);
            const T yaR = airRight.processSample (r);
            left[i] = mixOutput (l, y1L, y2L, yaL, blend);
            right[i] = mixOutput (r, y1R, y2R, yaR, blend);
        }
    }

    // The formants FREQ mode loads for a morph weight w (position plus
    // modulation, not limited to 0..1); the band filters clamp them.
    FormantSet interpolatedFormants (double w) const noexcept
    {
        const auto& from = vowelFormants[(std::size_t) vowel1 - 1];
        const auto& to = vowelFormants[(std::size_t) vowel2 - 1];
        FormantSet result {};
        for (std::size_t k = 0; k < result.size(); ++k)
        {
            // Linear interpolation with no clamping. Example: A→E at w = 0.5 gives 600 Hz at 0 dB
            // and 1625 Hz at −14 dB. At w = 1.5 the first formant extrapolates to 200 Hz.
            result[k].frequency = (to[k].frequency - from[k].frequency) * w + from[k].frequency;
            result[k].gaindB = (to[k].gaindB - from[k].gaindB) * w + from[k].gaindB;
        }
        return result;
    }

    int getVowel1() const noexcept { return vowel1; }
    int getVowel2() const noexcept { return vowel2; }
    double getPosition() const noexcept { return position; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getMix() const noexcept { return mix; }
    double getAir() const noexcept { return air; }
    double getOutputGain() const noexcept { return outputGain; }
    bool getModMode() const noexcept { return modMode; }
    const std::shared_ptr<ModulationSource<double>>& getModulationSource() const noexcept { return modulationSource; }

    const FormantFilter& getVowel1Left() const noexcept { return vowel1Left; }
    const FormantFilter& getVowel1Right() const noexcept { return vowel1Right; }
    const FormantFilter& getVowel2Left() const noexcept { return vowel2Left; }
    const FormantFilter& getVowel2Right() const noexcept { return vowel2Right; }
    const FormantFilter& getAirLeft() const noexcept { return airLeft; }
    const FormantFilter& getAirRight() const noexcept { return airRight; }
    const FormantSet& getVowelFormants (int vowel) const noexcept
    {
        return vowelFormants[(std::size_t) Parameters::VOWEL.clamp (vowel) - 1];
    }

private:
    // Steps the modulation source once; in FREQ mode retunes both vowel-1
    // filters. Returns the cross-fade weight (0 in FREQ mode).
    double advanceModulation (double input) noexcept
    {
        // getNextOutput also updates the source's cached output. The current input is passed on so
        // an envelope inside the source can follow the signal.
        const double m = modulationSource != nullptr ? modulationSource->getNextOutput (input) : 0.0;

        if (modMode)
        {
            // The LFO holds each table value for several samples: retuning
            // to the weight already loaded would compute the same
            // coefficients again, so it is skipped.
            const double w = position + m;
            // The comparison is exact, so any change at all in w triggers a retune, and a cleared
            // cache always does.
            if (! (morphLoaded && w == loadedMorph))
            {
                const auto formants = interpolatedFormants (w);
                vowel1Left.setFormants (formants);
                // Copies only the tuning, so the right bank's filter state is kept and its
                // coefficients are not computed a second time.
                vowel1Right.copyTuningFrom (vowel1Left); // both channels share one sample rate
                loadedMorph = w;
                morphLoaded = true;
            }
            // A weight of 0 gives vowel-1 the full wet share and vowel-2 none.
            return 0.0;
        }

        // Not clamped: position 0.5 plus a modulation of 0.7 gives 1.2, which puts a weight of
        // −0.2 on vowel-1.
        return m + position;
    }

    T mixOutput (T x, T y1, T y2, T ya, double blend) const noexcept
    {
        const double dx = x, d1 = y1, d2 = y2, da = ya;
        // Equals gain·((1−mix)·x + mix·((1−blend)·y1 + blend·y2 + air·ya)), computed in double.
        // Example: mix 1, blend 0, air 0.5 and gain 1 give y1 + 0.5·ya.
        const double out = ((((1.0 - blend) * d1) * mix + (1.0 - mix) * dx) + (d2 * blend) * mix + (da * air) * mix)
                           * outputGain;
        return static_cast<T> (out);
    }

    int vowel1 = Parameters::VowelParameter::VOWEL_A;
    int vowel2 = Parameters::VowelParameter::VOWEL_E;
    double position = Parameters::FILTER_POSITION.defaultValue;
    double sampleRate = 44100.0;
    double mix = Parameters::MIX.defaultValue;
    double air = Parameters::AIR.defaultValue;
    double outputGain = Parameters::OUTPUTGAIN.defaultValue;
    // true selects FREQ mode, the default.
    bool modMode = true;
    std::shared_ptr<ModulationSource<double>> modulationSource;
    // The morph weight whose formants the vowel-1 filters hold, while valid.
    double loadedMorph = 0.0;
    // Starts false, so the first FREQ-mode sample loads the interpolated formants.
    bool morphLoaded = false;
    FormantFilter vowel1Left;
    FormantFilter vowel1Right;
    FormantFilter vowel2Left;
    FormantFilter vowel2Right;
    FormantFilter airLeft;
    FormantFilter airRight;
    // Rows run in VOWEL_A…VOWEL_U order. Each row holds two formants as (Hz, dB), and the first
    // formant is always at 0 dB.
    std::array<FormantSet, numVowels> vowelFormants { {
        { { { 800.0, 0.0 }, { 1150.0, -4.0 } } },
        { { { 400.0, 0.0 }, { 2100.0, -24.0 } } },
        { { { 350.0, 0.0 }, { 2400.0, -20.0 } } },
        { { { 450.0, 0.0 }, { 800.0, -9.0 } } },
        { { { 325.0, 0.0 }, { 700.0, -12.0 } } },
    } };
};
} // namespace CLCore::Quillfen
