/*
 * Combines an LFO and a square-law envelope follower into one ModulationSource. Each step feeds
 * the input sample to the envelope and 0 to the LFO and then sums them with fixed weights. The
 * sample rate and reset go to both, and the owner configures the public members directly.
 */
#pragma once

#include "EnvelopeFollower.h"
#include "ModulationSource.h"
#include "OndularLFO.h"
#include "ParameterDefinition.h"

#include <cmath>

namespace CLCore::Quillfen::Parameters
{
inline const ParameterDefinition::RangedParameter<double> ENV_AMOUNT (-5.0, 5.0, 0.0);
} // namespace CLCore::Quillfen::Parameters

// The effect's one modulation source: half the LFO plus the input envelope
// times a signed amount.
class QuillfenModulator : public CLCore::ModulationSource<double>
{
public:
    QuillfenModulator() = default;
    ~QuillfenModulator() override {}

    void setSampleRate (double fs) noexcept
    {
        lfo.setSampleRate (fs);
        envelope.setSampleRate (fs);
    }

    // Non-finite amounts are ignored.
    void setEnvAmount (double amount) noexcept
    {
        CLCore::Quillfen::Parameters::ENV_AMOUNT.assignClamped (envAmount, amount);
    }

    double getEnvAmount() const noexcept { return envAmount; }

    // OndularLFO starts disabled and returns 0, although its table position still advances.
    CLCore::Ondular::OndularLFO lfo;
    CLCore::AREnv::AREnvelopeFollowerSquareLaw envelope;

protected:
    double getNextOutputImpl (double x) override
    {
        const double e = envelope.getNextOutput (x);
        const double l = lfo.getNextOutput (0.0);
        // Example: an LFO value of 0.4, an envelope of 0.2 and an amount of −5 give 0.2 − 1.0 =
        // −0.8.
        return l * 0.5 + e * envAmount;
    }

    void resetImpl() override
    {
        lfo.reset();
        envelope.reset();
    }

private:
    double envAmount = CLCore::Quillfen::Parameters::ENV_AMOUNT.defaultValue;
};
