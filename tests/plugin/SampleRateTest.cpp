#include <gtest/gtest.h>

#include "PluginTestHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace QuillfenTest;

namespace
{
namespace QP = CLCore::Quillfen::Parameters;

// Settings under which every rate-dependent part shapes the output: the LFO
// and the envelope move the formants (FREQ mode), and the output gain drives
// the limiters.
void setParameters (QuillfenAudioProcessor& p)
{
    p.setParameterValue (p.vowel2Param, QP::VowelParameter::VOWEL_O);
    p.setParameterValue (p.positionParam, 0.3f);
    p.setParameterValue (p.mod1DepthParam, 0.6f);
    p.setParameterValue (p.mod1FrequencyParam, 5.0f);
    p.setParameterValue (p.env1AttackParam, 1.0f);
    p.setParameterValue (p.env1ReleaseParam, 30.0f);
    p.setParameterValue (p.env1AmountParam, 1.5f);
    p.setParameterValue (p.outputGainParam, 2.0f);
}

// The processor's settings, handed to a chain directly.
void configure (QuillfenDSPChain& chain, const QuillfenAudioProcessor& p)
{
    auto& filter = chain.filterModule;
    auto& lfo = chain.modulator->lfo;
    filter.setVowel1 (p.vowel1Param->get());
    filter.setVowel2 (p.vowel2Param->get());
    filter.setPosition (p.positionParam->get());
    filter.setMix (p.mixParam->get());
    filter.setModMode (p.modModeParam->get());
    filter.setAir (p.airParam->get());
    filter.setOutputGain (p.outputGainParam->get());
    lfo.setEnabled (true);
    lfo.setWave (p.mod1WaveParam->get());
    lfo.setDepth (p.mod1DepthParam->get());
    lfo.setFrequency (p.mod1FrequencyParam->get());
    chain.modulator->envelope.setAttackTimeMs (p.env1AttackParam->get());
    chain.modulator->envelope.setReleaseTimeMs (p.env1ReleaseParam->get());
    chain.modulator->setEnvAmount (p.env1AmountParam->get());
}

struct PartRates
{
    double filters, lfo, envelope, limiters;
};

using Signal = std::vector<std::vector<float>>;

Signal hotNoise (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    std::mt19937 rng (21);
    fillWithNoise (b, rng, 0.9f);
    Signal s (2);
    for (int ch = 0; ch < 2; ++ch)
        s[(size_t) ch].assign (b.getReadPointer (ch), b.getReadPointer (ch) + samples);
    return s;
}

Signal runChain (const QuillfenAudioProcessor& settings, const PartRates& rates, Signal s, int blockSize)
{
    QuillfenDSPChain chain;
    configure (chain, settings);
    chain.reset();
    chain.filterModule.setSampleRate (rates.filters);
    chain.modulator->lfo.setSampleRate (rates.lfo);
    chain.modulator->envelope.setSampleRate (rates.envelope);
    chain.limiterLeft.setSampleRate (rates.limiters);
    chain.limiterRight.setSampleRate (rates.limiters);

    const int n = (int) s[0].size();
    for (int start = 0; start < n; start += blockSize)
        chain.process2in2out (s[0].data() + start, s[1].data() + start, std::min (blockSize, n - start));
    return s;
}

Signal runProcessor (QuillfenAudioProcessor& p, double rate, const Signal& input, int blockSize)
{
    prepare (p, 2, 2, rate, blockSize);
    const int n = (int) input[0].size();
    Signal out (2, std::vector<float> ((size_t) n));
    juce::MidiBuffer midi;

    for (int start = 0; start < n; start += blockSize)
    {
        const int len = std::min (blockSize, n - start);
        juce::AudioBuffer<float> b (2, len);
        for (int ch = 0; ch < 2; ++ch)
            b.copyFrom (ch, 0, input[(size_t) ch].data() + start, len);
        p.processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            std::copy (b.getReadPointer (ch), b.getReadPointer (ch) + len, out[(size_t) ch].data() + start);
    }
    return out;
}
} // namespace

// The host's rate must reach every rate-dependent part: the formant filters,
// the LFO's step, the envelope (its times and side-chain filters) and the
// limiters. The processor's output equals a chain run directly at that rate,
// and differs from one in which any single part runs at 48 kHz instead.
TEST (ProcessorSampleRate, TheHostRateReachesEveryPartOfTheChain)
{
    constexpr int blockSize = 512;

    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        QuillfenAudioProcessor p;
        setParameters (p);
        pumpMessages();

        const auto input = hotNoise ((int) rate / 2);
        const auto output = runProcessor (p, rate, input, blockSize);
        const auto expected = runChain (p, { rate, rate, rate, rate }, input, blockSize);

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
                ASSERT_EQ (output[ch][i], expected[ch][i]) << "channel " << ch << ", sample " << i;

        // Each part's rate shows in this output: a chain with that one part
        // at 48 kHz gives something else.
        const struct
        {
            const char* part;
            PartRates rates;
        } wrong[] = {
            { "filters", { 48000.0, rate, rate, rate } },
            { "LFO", { rate, 48000.0, rate, rate } },
            { "envelope", { rate, rate, 48000.0, rate } },
            { "limiters", { rate, rate, rate, 48000.0 } },
        };

        for (const auto& w : wrong)
        {
            SCOPED_TRACE (w.part);
            const auto other = runChain (p, w.rates, input, blockSize);
            float largestDifference = 0.0f;
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < output[ch].size(); ++i)
                    largestDifference = std::max (largestDifference, std::abs (output[ch][i] - other[ch][i]));
            EXPECT_GT (largestDifference, 1.0e-3f);
        }
    }
}
