// Whole signal chain, stereo at 48 kHz in 512-sample blocks. The "rtf" counter
// is the real-time factor on one core: seconds of audio per second of CPU.
// The baseline runs the same number of band-pass steps (12 per stereo frame)
// with fixed coefficients, the floor of this filter topology.

#include "dsp/QuillfenDSPChain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int inputLength = 48000;

// Deterministic noise at about -6 dBFS, different per channel.
std::vector<float> noise (std::uint32_t seed)
{
    std::vector<float> v (inputLength);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = 0.5f * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

const std::vector<float>& inputLeft()
{
    static const auto v = noise (1);
    return v;
}

const std::vector<float>& inputRight()
{
    static const auto v = noise (2);
    return v;
}

// Runs blocks through `process (left, right)` and reports the real-time factor.
template <typename Process>
void runBlocks (benchmark::State& state, Process&& process, bool silent = false)
{
    std::array<float, blockSize> left {}, right {};
    size_t offset = 0;

    for (auto _ : state)
    {
        if (silent)
        {
            left.fill (0.0f);
            right.fill (0.0f);
        }
        else
        {
            std::copy_n (inputLeft().begin() + (long) offset, blockSize, left.begin());
            std::copy_n (inputRight().begin() + (long) offset, blockSize, right.begin());
            offset = (offset + blockSize) % (inputLength - blockSize);
        }
        process (left.data(), right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["rtf"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

enum class Setup
{
    defaults,
    freqModulated,
    blendModulated
};

void prepare (QuillfenDSPChain& chain, Setup setup)
{
    chain.reset();
    chain.setSampleRate (sampleRate);
    if (setup == Setup::defaults)
        return;

    chain.filterModule.setModMode (setup == Setup::freqModulated);
    chain.modulator->lfo.setEnabled (true);
    chain.modulator->lfo.setDepth (1.0);
    chain.modulator->lfo.setFrequency (5.0);
    chain.modulator->setEnvAmount (2.0);
}

void chainStereo (benchmark::State& state, Setup setup)
{
    QuillfenDSPChain chain;
    prepare (chain, setup);
    runBlocks (state, [&] (float* l, float* r) { chain.process2in2out (l, r, blockSize); });
}

// One second of loud input, then forty seconds of silence before timing:
// every decaying state has long since reached the denormal range.
template <typename Process>
void burstThenSilence (Process&& process)
{
    std::array<float, blockSize> l {}, r {};
    for (int i = 0; i < inputLength / blockSize; ++i)
    {
        for (int k = 0; k < blockSize; ++k)
        {
            l[(size_t) k] = 4.0f * inputLeft()[(size_t) (i * blockSize + k)];
            r[(size_t) k] = 4.0f * inputRight()[(size_t) (i * blockSize + k)];
        }
        process (l.data(), r.data());
    }
    for (int i = 0; i < 40 * inputLength / blockSize; ++i)
    {
        l.fill (0.0f);
        r.fill (0.0f);
        process (l.data(), r.data());
    }
}

void chainSilenceAfterBurst (benchmark::State& state)
{
    QuillfenDSPChain chain;
    prepare (chain, Setup::defaults);
    auto process = [&] (float* l, float* r) { chain.process2in2out (l, r, blockSize); };
    burstThenSilence (process);
    runBlocks (state, process, true);
}

// The same parts as the chain without its denormal guard, for comparison:
// what silence after a burst would cost if nothing flushed denormals.
void unguardedSilenceAfterBurst (benchmark::State& state)
{
    QuillfenDSPChain chain;
    prepare (chain, Setup::defaults);
    auto process = [&] (float* l, float* r) {
        chain.filterModule.process2in2out (l, r, blockSize);
        chain.limiterLeft.process1in1out (l, blockSize);
        chain.limiterRight.process1in1out (r, blockSize);
    };
    burstThenSilence (process);
    runBlocks (state, process, true);
}

// 6 band-pass filters per channel with fixed coefficients, stepped once per
// frame each, outputs summed per channel.
void baselineBandPass (benchmark::State& state)
{
    using Filter = CLCore::TPTSVF::TPTSVFilter<float>;
    std::array<Filter, 12> filters;
    const double cutoffs[6] = { 800.0, 1150.0, 400.0, 2100.0, 2700.0, 3500.0 };
    for (size_t k = 0; k < filters.size(); ++k)
    {
        filters[k].setSampleRate (sampleRate);
        filters[k].setMode (CLCore::TPTSVF::Parameters::ModeParameter::BANDPASS);
        filters[k].setQ (10.0);
        filters[k].setCutoff (cutoffs[k % 6]);
    }

    runBlocks (state, [&] (float* l, float* r) {
        for (int i = 0; i < blockSize; ++i)
        {
            float sumL = 0.0f, sumR = 0.0f;
            for (size_t k = 0; k < 6; ++k)
            {
                float yl = l[i], yr = r[i];
                filters[k].processBlock (&yl, 1);
                filters[k + 6].processBlock (&yr, 1);
                sumL += yl;
                sumR += yr;
            }
            l[i] = sumL;
            r[i] = sumR;
        }
    });
}
} // namespace

BENCHMARK (baselineBandPass)->Name ("Chain/Baseline12BandPassSteps");
BENCHMARK_CAPTURE (chainStereo, defaults, Setup::defaults)->Name ("Chain/Defaults");
BENCHMARK_CAPTURE (chainStereo, freqModulated, Setup::freqModulated)->Name ("Chain/FreqModulated");
BENCHMARK_CAPTURE (chainStereo, blendModulated, Setup::blendModulated)->Name ("Chain/BlendModulated");
BENCHMARK (chainSilenceAfterBurst)->Name ("Chain/SilenceAfterBurst");
BENCHMARK (unguardedSilenceAfterBurst)->Name ("Chain/SilenceAfterBurstWithoutDenormalGuard");
