#pragma once

#include "ParameterDefinition.h"

#include <cmath>
#include <cstddef>

namespace CLCore::TPTSVF
{
namespace Parameters
{
class ModeParameter : public ParameterDefinition::BaseParameter<int>
{
public:
    using ParameterDefinition::BaseParameter<int>::BaseParameter;

    enum
    {
        BYPASS = 1,
        LOWPASS = 2,
        BANDPASS = 3,
        HIGHPASS = 4
    };
};

inline const ModeParameter FILTER_MODE (1, 4, 1);
inline const ParameterDefinition::RangedParameter<double> CUTOFF (0.0, 20000.0, 20.0);
inline const ParameterDefinition::RangedParameter<double> Q (0.1, 20.0, 0.5);
inline const ParameterDefinition::RangedParameter<double> GAIN (0.0, 2.0, 1.0);
} // namespace Parameters

// Second-order state-variable filter, topology-preserving transform
// (trapezoidal integrators, tangent-prewarped cutoff). One channel, in place.
template <typename T>
class TPTSVFilter
{
public:
    TPTSVFilter() noexcept { updateCoefficients(); }
    virtual ~TPTSVFilter() {}

    void setMode (int newMode) noexcept { mode = Parameters::FILTER_MODE.clamp (newMode); }

    // Non-finite settings are ignored so that they can never poison the state.
    void setCutoff (double newCutoff) noexcept
    {
        if (Parameters::CUTOFF.assignClamped (cutoff, newCutoff))
            updateCoefficients();
    }

    void setQ (double newQ) noexcept
    {
        if (Parameters::Q.assignClamped (q, newQ))
            updateCoefficients();
    }

    void setGain (double newGain) noexcept { Parameters::GAIN.assignClamped (gain, newGain); }

    // A rate that is not positive and finite is ignored (the previous one stays).
    void setSampleRate (double newSampleRate) noexcept
    {
        if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
            return;
        sampleRate = newSampleRate;
        updateCoefficients();
    }

    // Takes over another filter's settings and coefficients (not its state):
    // the same result as repeating its setter calls, without the tangent.
    void copySettingsFrom (const TPTSVFilter& other) noexcept
    {
        sampleRate = other.sampleRate;
        cutoff = other.cutoff;
        q = other.q;
        gain = other.gain;
        g = other.g;
        h = other.h;
        mode = other.mode;
    }

    void reset() noexcept
    {
        s1 = 0;
        s2 = 0;
    }

    void processBlock (T* samples, size_t numSamples) noexcept
    {
        if (mode == Parameters::ModeParameter::BYPASS)
            return;

        const double oneOverQ = 1.0 / q;
        const T outGain = static_cast<T> (gain);

        for (size_t i = 0; i < numSamples; ++i)
        {
            const T x = samples[i];
            const T yH = static_cast<T> (((double) x - (oneOverQ + (double) g) * (double) s1 - (double) s2) * (double) h);
            const T yB = g * yH + s1;
            s1 = g * yH + yB;
            const T yL = g * yB + s2;
            s2 = g * yB + yL;

            if (mode == Parameters::ModeParameter::BANDPASS)
                samples[i] = outGain * yB;
            else if (mode == Parameters::ModeParameter::HIGHPASS)
                samples[i] = outGain * yH;
            else
                samples[i] = outGain * yL;
        }
    }

    double getSampleRate() const noexcept { return sampleRate; }
    double getCutoff() const noexcept { return cutoff; }
    double getQ() const noexcept { return q; }
    double getGain() const noexcept { return gain; }
    int getMode() const noexcept { return mode; }
    T getS1() const noexcept { return s1; }
    T getS2() const noexcept { return s2; }
    T getG() const noexcept { return g; }
    T getH() const noexcept { return h; }

    // Largest g the filter uses. The tangent prewarp is infinite at half the
    // sample rate and negative above, so cutoffs at or above Nyquist take this
    // value. In double it is tan (pi / 2) as a double (about 1.6e16), the
    // formula's own value at Nyquist. In float the state update diverges once
    // g exceeds about 4000 (the rounding of h is then amplified by g squared),
    // so float filters are also held at 2000: that touches only cutoffs
    // within 0.016 % of the sample rate below Nyquist.
    static constexpr double maxG = sizeof (T) < sizeof (double) ? 2000.0 : 1.633123935319537e16;

private:
    void updateCoefficients() noexcept
    {
        constexpr double pi = 3.141592653589793;
        double newG = maxG;

        if (cutoff < 0.5 * sampleRate)
        {
            const double t = std::tan (cutoff * pi / sampleRate);

            // Rounding can carry an argument just below pi / 2 past it, where
            // the tangent turns negative.
            if (t >= 0.0 && t < maxG)
                newG = t;
        }

        g = static_cast<T> (newG);
        const double gg = static_cast<double> (static_cast<T> (g * g));
        h = static_cast<T> (1.0 / (((double) g / q + 1.0) + gg));
    }

    double sampleRate = 44100.0;
    double cutoff = Parameters::CUTOFF.defaultValue;
    double q = Parameters::Q.defaultValue;
    double gain = Parameters::GAIN.defaultValue;
    T s1 = 0;
    T s2 = 0;
    T g = 0;
    T h = 0;
    int mode = Parameters::ModeParameter::BYPASS;
};
} // namespace CLCore::TPTSVF
