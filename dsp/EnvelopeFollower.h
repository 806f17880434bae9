/*
 * Attack/release envelope follower behind the ModulationSource interface. Each sample may first
 * pass through a high-pass and then a low-pass side-chain filter; after that the derived class
 * updates a one-pole state. That state uses the attack coefficient while the input is above it and
 * the release coefficient otherwise. Both coefficients are recomputed whenever their time or the
 * sample rate changes, so they always match the stored sampleRate.
 */
#pragma once

#include "ModulationSource.h"
#include "ParameterDefinition.h"
#include "TPTSVFilter.h"

#include <cmath>

namespace CLCore::AREnv
{
namespace Parameters
{
inline const ParameterDefinition::RangedParameter<double> ATTACK_MS (0.1, 10000.0, 20.0);
inline const ParameterDefinition::RangedParameter<double> RELEASE_MS (0.1, 10000.0, 200.0);
inline const ParameterDefinition::RangedParameter<double> LOW_CUT (TPTSVF::Parameters::CUTOFF.minValue,
                                                                   TPTSVF::Parameters::CUTOFF.maxValue,
                                                                   0.0);
inline const ParameterDefinition::RangedParameter<double> HIGH_CUT (TPTSVF::Parameters::CUTOFF.minValue,
                                                                    TPTSVF::Parameters::CUTOFF.maxValue,
                                                                    20000.0);
inline constexpr bool FILTER_ENABLED = false;
} // namespace Parameters

// One-pole coefficient that covers 99 % of a step within the given time.
inline double timeToCoefficient (double sampleRate, double ms) noexcept
{
    // ln(0.01): after n = fs·ms/1000 samples, coef^n = 0.01, so 1 % of a step remains. Example:
    // 44100 Hz and 20 ms give n = 882 and coef = exp(−4.60517/882) ≈ 0.99479.
    constexpr double ln001 = -4.605170185988091;
    // The sample rate is kept positive and the time at least 0.1 ms, so the exponent is negative
    // and finite and the coefficient lies strictly between 0 and 1.
    return std::exp (ln001 / (sampleRate * ms * 0.001));
}

// Attack/release follower with optional side-chain filters; the envelope step
// itself belongs to the derived class.
class AREnvelopeFollowerBase : public ModulationSource<double>
{
public:
    AREnvelopeFollowerBase() noexcept
    {
        reset();
        // Computes the coefficients from the default times. Without this call both stay 0, and the
        // state would jump straight to each input with no smoothing.
        setSampleRate (44100.0);
        lowCutFilter.setCutoff (Parameters::LOW_CUT.defaultValue);
        highCutFilter.setCutoff (Parameters::HIGH_CUT.defaultValue);
        lowCutFilter.setMode (TPTSVF::Parameters::ModeParameter::HIGHPASS);
        highCutFilter.setMode (TPTSVF::Parameters::ModeParameter::LOWPASS);
    }

    ~AREnvelopeFollowerBase() override {}

    // A rate that is not positive and finite is ignored.
    void setSampleRate (double fs) noexcept
    {
        if (! (std::isfinite (fs) && fs > 0.0))
            return;
        sampleRate = fs;
        attackCoef = timeToCoefficient (sampleRate, attackMs);
        releaseCoef = timeToCoefficient (sampleRate, releaseMs);
        lowCutFilter.setSampleRate (fs);
        highCutFilter.setSampleRate (fs);
    }

    void setAttackTimeMs (double ms) noexcept
    {
        // The time is clamped to 0.1…10000 ms. A non-finite value returns false, which leaves both
        // the time and its coefficient unchanged.
        if (Parameters::ATTACK_MS.assignClamped (attackMs, ms))
            attackCoef = timeToCoefficient (sampleRate, attackMs);
    }

    void setReleaseTimeMs (double ms) noexcept
    {
        if (Parameters::RELEASE_MS.assignClamped (releaseMs, ms))
            releaseCoef = timeToCoefficient (sampleRate, releaseMs);
    }

    double getState() const noexcept { return state; }
    double getAttackTimeMs() const noexcept { return attackMs; }
    double getReleaseTimeMs() const noexcept { return releaseMs; }
    double getAttackCoef() const noexcept { return attackCoef; }
    double getReleaseCoef() const noexcept { return releaseCoef; }
    bool isFilterEnabled() const noexcept { return filterEnabled; }
    double getSampleRate() const noexcept { return sampleRate; }
    const TPTSVF::TPTSVFilter<double>& getLowCutFilter() const noexcept { return lowCutFilter; }
    const TPTSVF::TPTSVFilter<double>& getHighCutFilter() const noexcept { return highCutFilter; }

protected:
    double getNextOutputImpl (double x) override
    {
        // The filtering is in place and one sample at a time, low cut before high cut. The filter
        // states advance only while filtering is enabled.
        if (filterEnabled)
        {
            lowCutFilter.processBlock (&x, 1);
            highCutFilter.processBlock (&x, 1);
        }
        return calculateEnvelope (x);
    }

    void resetImpl() override
    {
        // Clears only the envelope and the filter states; the times, the coefficients and the
        // cutoffs stay. ModulationSource::reset then zeroes the cached output.
        state = 0.0;
        lowCutFilter.reset();
        highCutFilter.reset();
    }

    virtual double calculateEnvelope (double x) = 0;

    double state = 0.0;
    double attackMs = Parameters::ATTACK_MS.defaultValue;
    double releaseMs = Parameters::RELEASE_MS.defaultValue;
    double attackCoef = 0.0;
    double releaseCoef = 0.0;
    bool filterEnabled = Parameters::FILTER_ENABLED;
    TPTSVF::TPTSVFilter<double> lowCutFilter;
    TPTSVF::TPTSVFilter<double> highCutFilter;
    double sampleRate = 44100.0;
};

// Smooths the squared input and returns its square root (an RMS-like level).
class AREnvelopeFollowerSquareLaw : public AREnvelopeFollowerBase
{
protected:
    double calculateEnvelope (double x) override
    {
        // A non-finite input (or a square beyond the double range) holds the
        // state, so one bad sample cannot silence the follower for good.
        const double x2 = x * x;
        // NaN inputs land here, and so does any |x| above about 1.3e154, whose square overflows to
        // infinity.
        if (! std::isfinite (x2))
            return std::sqrt (state);

        const double c = x2 > state ? attackCoef : releaseCoef;
        // This equals c·state + (1−c)·x². Example: state 0, x = 1 and attackCoef 0.99479 give
        // state 0.00521 and an output of √0.00521 ≈ 0.072.
        state = c * (state - x2) + x2;
        return std::sqrt (state);
    }
};
} // namespace CLCore::AREnv
