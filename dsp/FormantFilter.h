#pragma once

#include "TPTSVFilter.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace CLCore::Quillfen
{
// One formant: centre frequency in Hz and level in dB.
struct Formant
{
    double frequency;
    double gaindB;
};

// A bank of band-pass filters, one per formant, all fed the same input; the
// band outputs are summed. Each band peaks at its formant with gain
// q * 10^(gaindB / 20), i.e. 20 dB above the formant's level at q = 10.
template <typename T, std::size_t NUM_FORMANTS>
class QuillfenFormantFilter
{
public:
    using FormantSet = std::array<Formant, NUM_FORMANTS>;

    static constexpr std::size_t numFormants = NUM_FORMANTS;
    static constexpr double bandQ = 10.0;

    QuillfenFormantFilter() noexcept
    {
        for (auto& band : filters)
        {
            band.setMode (TPTSVF::Parameters::ModeParameter::BANDPASS);
            band.setQ (bandQ);
        }
    }

    virtual ~QuillfenFormantFilter() {}

    // Retunes every band; the bands clamp cutoff and gain and ignore
    // non-finite values, keeping their previous setting. Band states are kept.
    bool setFormants (const FormantSet& formants) noexcept
    {
        for (std::size_t k = 0; k < NUM_FORMANTS; ++k)
        {
            filters[k].setCutoff (formants[k].frequency);
            filters[k].setGain (std::pow (10.0, formants[k].gaindB / 20.0));
        }
        return true;
    }

    // Tunes every band like the other filter's; band states are kept.
    void copyTuningFrom (const QuillfenFormantFilter& other) noexcept
    {
        for (std::size_t k = 0; k < NUM_FORMANTS; ++k)
            filters[k].copySettingsFrom (other.filters[k]);
    }

    void setSampleRate (double sampleRate) noexcept
    {
        for (auto& band : filters)
            band.setSampleRate (sampleRate);
    }

    void reset() noexcept
    {
        for (auto& band : filters)
            band.reset();
    }

    void processBlock (T* samples, std::size_t numSamples) noexcept
    {
        for (std::size_t i = 0; i < numSamples; ++i)
        {
            T sum = 0;
            for (auto& band : filters)
            {
                T y = samples[i];
                band.processBlock (&y, 1);
                sum += y;
            }
            samples[i] = sum;
        }
    }

    // One-sample convenience for callers that run several filters per sample.
    T processSample (T x) noexcept
    {
        processBlock (&x, 1);
        return x;
    }

    const TPTSVF::TPTSVFilter<T>& getFilter (std::size_t band) const noexcept { return filters[band]; }

private:
    std::array<TPTSVF::TPTSVFilter<T>, NUM_FORMANTS> filters;
};
} // namespace CLCore::Quillfen
