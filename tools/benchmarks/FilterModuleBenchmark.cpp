/*
 * Times the filter module alone on stereo blocks at 48 kHz in three setups: FREQ mode driven by a
 * 3 Hz full-depth LFO, FREQ mode driven by a source that always returns 0.1, and blend mode driven
 * by the same LFO. Each setup builds one module and, on every iteration, refills two working
 * buffers from fixed sine blocks before processing them in place, so the timing covers the copy
 * plus the module.
 */
#include "dsp/FilterModule.h"
#include "dsp/OndularLFO.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr size_t blockSize = 512;

// Holds one value: the module retunes every sample in FREQ mode anyway, but
// the formants never move.
class ConstantSource : public CLCore::ModulationSource<double>
{
protected:
    double getNextOutputImpl (double) override { return 0.1; }
    void resetImpl() override {}
};

enum class Setup
{
    freqMoving,
    freqConstant,
    blend
};

void filterModuleStereo (benchmark::State& state, Setup setup)
{
    CLCore::Quillfen::QuillfenFilterModule<float> module;
    module.setSampleRate (sampleRate);
    module.setVowel1 (CLCore::Quillfen::Parameters::VowelParameter::VOWEL_A);
    module.setVowel2 (CLCore::Quillfen::Parameters::VowelParameter::VOWEL_O);
    module.setMix (0.8);

    if (setup == Setup::freqConstant)
    {
        module.setModulationSource (std::make_shared<ConstantSource>());
    }
    else
    {
        auto lfo = std::make_shared<CLCore::Ondular::OndularLFO>();
        lfo->setSampleRate (sampleRate);
        lfo->setFrequency (3.0);
        lfo->setDepth (1.0);
        lfo->setEnabled (true);
        module.setModulationSource (lfo);
    }
    // True for both FREQ setups and false only for blend.
    module.setModMode (setup != Setup::blend);

    // The same input every block, so the level (and denormal behaviour) does
    // not drift with the number of iterations.
    std::vector<float> inLeft (blockSize), inRight (blockSize);
    for (size_t i = 0; i < blockSize; ++i)
    {
        inLeft[i] = 0.5f * (float) std::sin (0.05 * (double) i);
        inRight[i] = 0.5f * (float) std::sin (0.07 * (double) i);
    }
    std::vector<float> left (blockSize), right (blockSize);

    for (auto _ : state)
    {
        // Refilling undoes the in-place processing; without it each block would filter the
        // previous block's output.
        std::copy (inLeft.begin(), inLeft.end(), left.begin());
        std::copy (inRight.begin(), inRight.end(), right.begin());
        module.process2in2out (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    const auto frames = (int64_t) state.iterations() * (int64_t) blockSize;
    state.SetItemsProcessed (2 * frames); // samples, both channels
    // kIsRate divides by elapsed time, giving seconds of audio per second: 1000 iterations are
    // 512000 frames, about 10.67 s of audio, so 0.1 s of timing reads about 107.
    state.counters["realtime_factor"] = benchmark::Counter ((double) frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (filterModuleStereo, freq_moving_lfo, Setup::freqMoving);
BENCHMARK_CAPTURE (filterModuleStereo, freq_constant, Setup::freqConstant);
BENCHMARK_CAPTURE (filterModuleStereo, blend_moving_lfo, Setup::blend);
