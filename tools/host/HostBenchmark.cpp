// The whole plug-in through JUCE's VST 3 hosting: stereo, 48 kHz, 512-sample
// blocks. "realtime" is seconds of audio processed per second of CPU time.
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <iostream>

namespace
{
using namespace QuillfenHost;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One host serves both cases, so every parameter goes back to its default before the case's
// settings are applied. That keeps Modulated from leaking into Default. applyParameterChanges
// delivers the edits with a silent block and a 100 ms wait.
void runThroughHost (benchmark::State& state, PluginHost& host, const juce::StringPairArray& settings)
{
    // Defaults first, then the case's own settings.
    for (const auto& p : host.parameters())
        host.setNormalised (p.name, p.defaultValue);
    for (const auto& name : settings.getAllKeys())
        host.setFromText (name, settings[name]);
    host.applyParameterChanges (100);

    // Re-prepares on every run, so each case starts from a freshly reset plug-in.
    host.prepare (sampleRate, blockSize, Layout::stereo);
    // The source is 64 blocks (32768 samples) long. Since that is an exact multiple of blockSize,
    // position wraps to 0 and every copy stays inside the source.
    const auto source = makeSawChord (sampleRate, 2, blockSize * 64);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, position, blockSize);
        position = (position + blockSize) % source.getNumSamples();
        host.processBlock (block);
        // Keeps the processed output observable, so the work is not optimised away.
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    // Seconds of audio produced: iterations * 512 / 48000. kIsRate divides this by the measured
    // time.
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
    host.release();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    // Loaded once before registration. Both lambdas capture it by reference, and it lives in main
    // until the benchmarks have run.
    auto host = PluginHost::load (juce::File (QUILLFEN_VST3_BUNDLE), error, sampleRate, blockSize);

    if (host == nullptr)
    {
        std::cerr << "cannot load the plug-in: " << error << std::endl;
        return 1;
    }

    // Values are display text, converted by the plug-in's own parser through setFromText. A name
    // the plug-in lacks is skipped.
    juce::StringPairArray modulated;
    modulated.set ("MOD1Depth", "1");
    modulated.set ("MOD1Frequency", "5");
    modulated.set ("ENV1Amount", "2");

    benchmark::RegisterBenchmark ("HostPlugin/Stereo48k512/Default",
                                  [&] (benchmark::State& s) { runThroughHost (s, *host, {}); });
    benchmark::RegisterBenchmark ("HostPlugin/Stereo48k512/Modulated",
                                  [&] (benchmark::State& s) { runThroughHost (s, *host, modulated); });

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
