/*
 * Defines a minimal effect interface, made of reset plus in-place processing of one channel, and a
 * compressor that implements it. The setters clamp each control into its parameter definition.
 * Attack and release times become one-pole smoothing coefficients that depend on the sample rate,
 * so a rate change recomputes both and clears the state. process1in1out turns each sample's
 * magnitude into dB, passes it through a soft-knee static curve, smooths the resulting dB gain
 * reduction and multiplies the sample by its linear equivalent. Gain reduction and gain carry over
 * from call to call until reset.
 */
#pragma once

#include "ParameterDefinition.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace CLCore
{
template <typename T>
class EffectsProcessorBase
{
public:
    // Virtual so a derived processor can be deleted through a base pointer.
    virtual ~EffectsProcessorBase() {}
    // Clears per-signal state; settings are left as they are.
    virtual void reset() = 0;
};

template <typename T>
class EffectsProcessor1in1out : public EffectsProcessorBase<T>
{
public:
    // Overwrites samples[0] to samples[numSamples - 1] with the processed signal.
    virtual void process1in1out (T* samples, size_t numSamples) = 0;
};

namespace SimpleCompressor
{
namespace Parameters
{
// Each definition gives a range the setters clamp into and a defaultValue the members start from;
// attack and release are in milliseconds, threshold and knee in dB.
inline const ParameterDefinition::RangedParameter<double> ATTACK_MS (0.1, 500.0, 10.0);
inline const ParameterDefinition::RangedParameter<double> RELEASE_MS (1.0, 5000.0, 100.0);
inline const ParameterDefinition::RangedParameter<double> THRESHOLD (-60.0, 0.0, 0.0);
inline const ParameterDefinition::RangedParameter<double> RATIO (1.0, 30.0, 2.0);
inline const ParameterDefinition::RangedParameter<double> KNEE (1.0, 10.0, 2.0);
} // namespace Parameters

// Feed-forward soft-knee compressor on one channel, in place. The gain
// computer works in dB; the gain reduction is smoothed with attack/release.
template <typename T>
class SimpleCompressor : public EffectsProcessor1in1out<T>
{
public:
    // DOWNWARD lowers levels above the threshold; UPWARD raises levels below it, which makes the
    // gain reduction negative and the gain greater than 1.
    enum class Direction : int32_t
    {
        DOWNWARD = 1,
        UPWARD = 2
    };

    // Both coefficients start at 0, so they are computed here from the default times and the 44100
    // Hz rate before any processing.
    SimpleCompressor() noexcept { updateCoefficients(); }
    ~SimpleCompressor() override {}

    // Unchanged rates (and rates that are not positive and finite) are ignored;
    // a new rate resets the gain reduction.
    void setSampleRate (double fs) noexcept
    {
        if (! (std::isfinite (fs) && fs > 0.0))
            return;
        // A rate equal to the current one within the double epsilon counts as unchanged, so the
        // running state is kept.
        if (std::abs (sampleRate - fs) < 2.220446049250313e-16)
            return;
        sampleRate = fs;
        updateCoefficients();
        // Coefficients come first, then the reset, so the next block starts from zero gain
        // reduction with smoothing that matches the new rate.
        reset();
    }

    void reset() override
    {
        gainReduction = 0;
        // gain reads 0 until the next processed sample recomputes it from gainReduction.
        gain = 0;
    }

    void setDirection (Direction d) noexcept
    {
        if (d == direction)
            return;
        direction = d;
        // Gain reduction built up under the other curve has a different sign and meaning, so it is
        // cleared.
        reset();
    }

    void setAttack (double ms) noexcept
    {
        // The coefficient is recomputed only when assignClamped returns true; threshold, ratio and
        // knee need no derived value because process1in1out reads them directly.
        if (Parameters::ATTACK_MS.assignClamped (attackMs, ms))
            attackCoef = timeToCoefficient (attackMs);
    }

    void setRelease (double ms) noexcept
    {
        if (Parameters::RELEASE_MS.assignClamped (releaseMs, ms))
            releaseCoef = timeToCoefficient (releaseMs);
    }

    void setThreshold (double dB) noexcept
    {
        Parameters::THRESHOLD.assignClamped (threshold, dB);
    }

    void setRatio (double r) noexcept
    {
        Parameters::RATIO.assignClamped (ratio, r);
    }

    void setKnee (double dB) noexcept
    {
        Parameters::KNEE.assignClamped (knee, dB);
    }

    void process1in1out (T* samples, size_t numSamples) override
    {
        // Computed once per call; knee is clamped to at least 1, so the knee formulas never divide
        // by zero.
        const double halfKnee = knee / 2.0;

        for (size_t i = 0; i < numSamples; ++i)
        {
            const T x = samples[i];
            const double a = static_cast<double> (std::abs (x));

            // A non-finite sample counts as silence for the level detector, so
            // it cannot poison the gain reduction.
            double level = -200.0;
            // A zero magnitude would give log10 of 0, so it stays at the -200 dB floor, as does
            // any level below that floor.
            if (a > 0.0 && std::isfinite (a))
            {
                const double dB = 20.0 * std::log10 (a);
                level = dB > -200.0 ? dB : -200.0;
            }
            // Rounding the level to T and back makes d, y and gr use one value, so below the knee
            // gr comes out exactly zero.
            const T levelT = static_cast<T> (level);
            const double Lf = static_cast<double> (levelT);
            const double d = Lf - threshold;

            T y;
            if (direction == Direction::DOWNWARD)
            {
                // Example with threshold -20, ratio 4 and knee 2: a level of -10 gives d = 10,
                // above the knee, so y = -20 + 10 / 4 = -17.5, a 7.5 dB target reduction; a level
                // of -20 sits mid-knee and gives y = -20 - 0.75 * 1 / 4 = -20.1875, a 0.1875 dB
                // reduction.
                if (d < -halfKnee)
                    y = levelT;
                else if (std::abs (d) > halfKnee)
                    y = static_cast<T> (threshold + d / ratio);
                else
                    y = static_cast<T> (Lf + (1.0 / ratio - 1.0) * std::pow (d + halfKnee, 2.0) / (2.0 * knee));
            }
            else
            {
                // Mirror of the downward curve: below the knee the distance under the threshold
                // shrinks by ratio, so y lies above the level and gr is negative.
                if (d < -halfKnee)
                    y = static_cast<T> (threshold - (threshold - Lf) / ratio);
                else if (std::abs (d) > halfKnee)
                    y = levelT;
                else
                    y = static_cast<T> (Lf + (1.0 - 1.0 / ratio) * std::pow (d - halfKnee, 2.0) / (2.0 * knee));
            }

            const T gr = levelT - y;
            // A rising reduction uses the attack coefficient and a falling one the release
            // coefficient; the update is a one-pole blend in which c close to 1 means slow
            // movement.
            const double c = gr > gainReduction ? attackCoef : releaseCoef;
            gainReduction = static_cast<T> ((1.0 - c) * static_cast<double> (gr) + c * static_cast<double> (gainReduction));
            // Converts dB to linear: 6 dB of reduction gives 10^(-0.3), about 0.501.
            gain = static_cast<T> (std::pow (10.0, -static_cast<double> (gainReduction) / 20.0));
            samples[i] = gain * x;
        }
    }

    Direction getDirection() const noexcept { return direction; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getAttack() const noexcept { return attackMs; }
    double getAttackCoef() const noexcept { return attackCoef; }
    double getRelease() const noexcept { return releaseMs; }
    double getReleaseCoef() const noexcept { return releaseCoef; }
    double getThreshold() const noexcept { return threshold; }
    double getRatio() const noexcept { return ratio; }
    double getKnee() const noexcept { return knee; }
    T getGainReduction() const noexcept { return gainReduction; }
    T getGain() const noexcept { return gain; }

private:
    // The coefficient leaves 1 % of an old value after ms milliseconds: at 44100 Hz and 10 ms that
    // is exp(-4.605 / 441), about 0.9896.
    double timeToCoefficient (double ms) const noexcept
    {
        constexpr double ln001 = -4.605170185988091;
        return std::exp (ln001 / (sampleRate * ms * 0.001));
    }

    void updateCoefficients() noexcept
    {
        attackCoef = timeToCoefficient (attackMs);
        releaseCoef = timeToCoefficient (releaseMs);
    }

    // The sample rate is taken as 44100 until setSampleRate accepts another one.
    Direction direction = Direction::DOWNWARD;
    double sampleRate = 44100.0;
    double attackMs = Parameters::ATTACK_MS.defaultValue;
    double attackCoef = 0.0;
    double releaseMs = Parameters::RELEASE_MS.defaultValue;
    double releaseCoef = 0.0;
    double threshold = Parameters::THRESHOLD.defaultValue;
    double ratio = Parameters::RATIO.defaultValue;
    double knee = Parameters::KNEE.defaultValue;
    T gainReduction = 0;
    T gain = 0;
};
} // namespace SimpleCompressor
} // namespace CLCore
