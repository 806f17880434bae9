// Drives the built bundle through the raw VST 3 interfaces, as a host's audio
// thread does, and counts heap calls inside every process call: the plug-in
// and JUCE's wrapper around it must not allocate while parameters change.
#include "AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace QuillfenTest;

namespace
{
// Queues and change lists with fixed storage, filled before each call.
class ValueQueue : public Vst::IParamValueQueue
{
public:
    // Overwrites the queue's single point. Queues are reused from block to block, so setting a
    // block's changes allocates nothing.
    void set (Vst::ParamID newId, double newValue, int32 offset)
    {
        id = newId;
        value = newValue;
        sampleOffset = offset;
    }

    // Reference counts are fixed at 1 and release never deletes, because these objects live inside
    // ProcessCall and outlive every call the plug-in makes on them.
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }

    // Each queue holds exactly one point, so only index 0 succeeds.
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kResultFalse;
        offset = sampleOffset;
        v = value;
        return kResultTrue;
    }

    // Refuses writes, so the queue keeps exactly what the test set.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

private:
    Vst::ParamID id = 0;
    double value = 0.0;
    int32 sampleOffset = 0;
};

// Holds up to 32 queues in place. clear and add only move the count, so filling a block's changes
// touches no heap.
class ChangeList : public Vst::IParameterChanges
{
public:
    void clear() { count = 0; }

    // Precondition: fewer than 32 adds since the last clear. The tests add at most six per block.
    void add (Vst::ParamID id, double value, int32 offset)
    {
        queues[(size_t) count++].set (id, value, offset);
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // Any index out of range, including a negative one, gets null rather than a queue.
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

private:
    std::array<ValueQueue, 32> queues;
    int32 count = 0;
};

// JUCE's VST 3 wrapper names each parameter by the hash of its ID.
Vst::ParamID vstIdOf (const char* parameterId)
{
    // The mask keeps the low 31 bits of the signed hash, so a negative hash still yields a
    // non-negative ID.
    return static_cast<Vst::ParamID> (juce::String (parameterId).hashCode()) & 0x7fffffffu;
}

struct Layout
{
    const char* name;
    int inputs;
    int outputs;
};

// One channel maps to mono, and any other count maps to stereo.
Vst::SpeakerArrangement arrangementFor (int channels)
{
    return channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
}

// The plug-in module, one component and its audio processor, set up and
// processing at the given layout and block size.
class RawPlugin
{
public:
    // Each step returns early on failure. The flags record how far setup got, so the destructor
    // undoes only what was done, and ready() is true only when every step succeeded.
    RawPlugin (const Layout& layout, int maxBlock, double sampleRate)
    {
        const auto binary = juce::File (QUILLFEN_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Quillfen.so");
        // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than during a
        // process call.
        module = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            return;

        using ModuleEntry = bool (*) (void*);
        using GetFactory = IPluginFactory* (*)();
        auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
        // ModuleEntry must succeed before the factory is used; setting entered then obliges the
        // destructor to call ModuleExit.
        if (entry == nullptr || getFactory == nullptr || ! entry (module))
            return;
        entered = true;

        factory = getFactory();
        if (factory == nullptr)
            return;

        // The component is created from the audio-effect class. A failed creation leaves component
        // null, which stops setup below.
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                if (factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component)) != kResultOk)
                    component = nullptr;
        }

        // Initialised with no host context.
        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;
        initialised = true;

        // The processor is a second interface on the same component and is released separately in
        // the destructor.
        if (component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)) != kResultOk)
            return;

        auto in = arrangementFor (layout.inputs);
        auto out = arrangementFor (layout.outputs);
        // Bus arrangements must be accepted before processing is set up, and this call must return
        // kResultTrue.
        if (processor->setBusArrangements (&in, 1, &out, 1) != kResultTrue)
            return;

        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        // Realtime mode and 32-bit samples match what ProcessCall sends. maxBlock is the largest
        // numSamples a process call may carry.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
        if (processor->setupProcessing (setup) != kResultOk)
            return;

        active = component->setActive (true) == kResultOk;
        processing = active && processor->setProcessing (true) == kResultOk;
    }

    // Tears down in the reverse order of setup, with each step guarded by the flag or pointer that
    // its setup step set.
    ~RawPlugin()
    {
        if (processing)
            processor->setProcessing (false);
        if (active)
            component->setActive (false);
        if (processor != nullptr)
            processor->release();
        if (initialised)
            component->terminate();
        if (component != nullptr)
            component->release();
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
                exit();
        if (module != nullptr)
            dlclose (module);
    }

    bool ready() const { return processing; }
    // Valid only when ready() is true; otherwise processor may be null.
    Vst::IAudioProcessor& audio() { return *processor; }

private:
    void* module = nullptr;
    bool entered = false, initialised = false, active = false, processing = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
};

// A host's process call with its buffers, automation and transport, all
// allocated before the first call.
struct ProcessCall
{
    // The buffers, the pointer arrays and the ProcessData that points at them are all built here
    // and never resized, so the pointers stay valid across blocks. The struct holds pointers to
    // its own members, so it must stay where it was made.
    ProcessCall (const Layout& layout, int blockSize, double sampleRate)
        : inputStorage ((size_t) layout.inputs, std::vector<float> ((size_t) blockSize)),
          outputStorage ((size_t) layout.outputs, std::vector<float> ((size_t) blockSize))
    {
        for (auto& ch : inputStorage)
            inputPointers.push_back (ch.data());
        for (auto& ch : outputStorage)
            outputPointers.push_back (ch.data());

        input.numChannels = layout.inputs;
        input.channelBuffers32 = inputPointers.data();
        output.numChannels = layout.outputs;
        output.channelBuffers32 = outputPointers.data();

        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                        | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = sampleRate;
        context.tempo = 128.0;

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        // One bus each way, matching the single bus pair arranged in RawPlugin.
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &changes;
        data.processContext = &context;
    }

    // A saw at 0.3 of full scale, continuing from block to block.
    void fillInput()
    {
        // Each sample steps the saw by 0.01, giving a period of 100 samples, and maps its fraction
        // f to 0.3 × (2f − 1). At phase 0, sample 25 gives 0.3 × (−0.5) = −0.15. Every input
        // channel gets the same signal.
        for (auto& ch : inputStorage)
            for (size_t i = 0; i < ch.size(); ++i)
                ch[i] = 0.3f * (2.0f * std::fmod (phase + 0.01f * (float) i, 1.0f) - 1.0f);
        // Carries the phase into the next block: a 512-sample block advances it by 5.12, leaving
        // 0.12.
        phase = std::fmod (phase + 0.01f * (float) inputStorage.front().size(), 1.0f);
        // Advanced before the process call, so the first block reports a project time of one block
        // rather than zero.
        context.projectTimeSamples += data.numSamples;
    }

    std::vector<std::vector<float>> inputStorage, outputStorage;
    std::vector<float*> inputPointers, outputPointers;
    Vst::AudioBusBuffers input {}, output {};
    Vst::ProcessContext context {};
    ChangeList changes;
    Vst::ProcessData data {};
    float phase = 0.0f;
};

// Normalised values that move every kind of parameter across its range:
// floats, ints (vowels, wave, tempo fraction) and switches.
struct Automated
{
    const char* id;
    std::array<double, 4> values;
};

// Each row cycles through its four values, moving to the next one every three blocks in the test
// below.
const Automated automation[] = {
    { "Position", { 0.0, 0.37, 1.0, 0.61 } },
    { "Mix", { 1.0, 0.5, 0.0, 0.8 } },
    { "Vowel1", { 0.0, 0.5, 1.0, 0.25 } },
    { "Vowel2", { 1.0, 0.75, 0.0, 0.5 } },
    { "ModMode", { 1.0, 0.0, 1.0, 0.0 } },
    { "Air", { 0.5, 1.0, 0.0, 0.2 } },
    { "MOD1TempoSync", { 0.0, 1.0, 1.0, 0.0 } },
    { "MOD1Invert", { 1.0, 0.0, 0.0, 1.0 } },
    { "MOD1Wave", { 0.0, 0.34, 0.67, 1.0 } },
    { "MOD1Depth", { 1.0, 0.5, 0.0, 0.9 } },
    { "MOD1Frequency", { 0.1, 1.0, 0.0, 0.5 } },
    { "MOD1Phase", { 0.0, 0.25, 0.5, 1.0 } },
    { "MOD1TempoNumerator", { 0.0, 1.0, 0.5, 0.2 } },
    { "MOD1TempoDenominator", { 1.0, 0.0, 0.3, 0.6 } },
    { "OutputGain", { 0.5, 1.0, 0.25, 0.7 } },
    { "ENV1Attack", { 0.0, 0.1, 1.0, 0.01 } },
    { "ENV1Release", { 0.02, 0.5, 0.0, 1.0 } },
    { "ENV1Amount", { 0.5, 1.0, 0.0, 0.7 } },
};

struct Case
{
    Layout layout;
    int blockSize;
    double sampleRate;
};

// Lets googletest print a case readably when a parameterised test fails.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.layout.name << ", " << c.blockSize << " samples, " << c.sampleRate << " Hz";
}

class ProcessCallAllocations : public ::testing::TestWithParam<Case> {};

TEST_P (ProcessCallAllocations, NoHeapCallsWhileParametersChange)
{
    const auto& c = GetParam();
    RawPlugin plugin (c.layout, c.blockSize, c.sampleRate);
    ASSERT_TRUE (plugin.ready());

    ProcessCall call (c.layout, c.blockSize, c.sampleRate);
    // Enough blocks to cover at least 8192 samples, and never fewer than 48. A block of 1 sample
    // gives 8192 blocks, 64 gives 128, and 333 and 4096 both give 48.
    const int blocks = std::max (48, 8192 / c.blockSize);
    long allocations = 0, deallocations = 0;

    for (int b = 0; b < blocks; ++b)
    {
        call.fillInput();
        // Starting at b % 3 and stepping by 3 sends six of the eighteen parameters per block. The
        // value index (b / 3) % 4 moves every three blocks. The offset (p × 7) mod blockSize keeps
        // each point inside the block: p 17 at 64 samples lands on 119 mod 64 = 55, and with
        // one-sample blocks every offset is 0.
        call.changes.clear();

        // A few parameters per block, a different group each time, at
        // offsets inside the block.
        for (size_t p = (size_t) b % 3; p < std::size (automation); p += 3)
            call.changes.add (vstIdOf (automation[p].id), automation[p].values[(size_t) (b / 3) % 4],
                              (int32) ((p * 7) % (size_t) c.blockSize));

        // Opened after the changes are filled, so only the process call itself is counted, and
        // reset for each block.
        CountedScope counter;
        ASSERT_EQ (plugin.audio().process (call.data), kResultOk);
        allocations += counter.calls().allocations;
        deallocations += counter.calls().deallocations;
    }

    // The totals summed over all blocks must both be zero.
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (deallocations, 0);

    // Checked after counting, so a plug-in that avoids the heap but produces NaN or infinity still
    // fails.
    for (auto& ch : call.outputStorage)
        for (auto s : ch)
            ASSERT_TRUE (std::isfinite (s));
}

INSTANTIATE_TEST_SUITE_P (LayoutsAndBlockSizes, ProcessCallAllocations,
    ::testing::Values (Case { { "mono", 1, 1 }, 64, 44100.0 },
                       Case { { "mono", 1, 1 }, 1, 48000.0 },
                       Case { { "monoToStereo", 1, 2 }, 512, 48000.0 },
                       Case { { "monoToStereo", 1, 2 }, 333, 96000.0 },
                       Case { { "stereo", 2, 2 }, 1, 44100.0 },
                       Case { { "stereo", 2, 2 }, 512, 48000.0 },
                       Case { { "stereo", 2, 2 }, 4096, 96000.0 }),
    [] (const auto& info)
    {
        // Produces names like stereo_512. Layouts repeat only with different block sizes, so each
        // name is unique.
        return juce::String (info.param.layout.name).toStdString() + "_" + std::to_string (info.param.blockSize);
    });

// The counter sees every kind of heap call the plug-in could make, and the
// parameter IDs used above reach the plug-in: with Mix at 0 the output is the
// dry input, with Mix at 1 it is not.
TEST (ProcessCallAllocationsFixture, CounterAndParameterIdsAreLive)
{
    allocateThroughEveryCountedFunction(); // binds every function lazily bound on first use

    {
        CountedScope counter;
        allocateThroughEveryCountedFunction();
        const auto calls = counter.calls();
        // Five of each, as the helper's calls add up to. Fewer would mean some path bypasses the
        // replacements.
        EXPECT_EQ (calls.allocations, 5);
        EXPECT_EQ (calls.deallocations, 5);
    }

    const Layout stereo { "stereo", 2, 2 };
    RawPlugin plugin (stereo, 256, 48000.0);
    ASSERT_TRUE (plugin.ready());
    ProcessCall call (stereo, 256, 48000.0);

    // Sends Mix and OutputGain only at offset 0 of the first of eight 256-sample blocks. Clearing
    // the list after that block leaves the plug-in holding those values. Returns the largest
    // difference between output and input on channel 0.
    const auto render = [&] (double mix)
    {
        call.changes.clear();
        call.changes.add (vstIdOf ("Mix"), mix, 0);
        call.changes.add (vstIdOf ("OutputGain"), 0.5, 0);
        double largestDifference = 0.0;

        for (int b = 0; b < 8; ++b)
        {
            call.fillInput();
            plugin.audio().process (call.data);
            call.changes.clear();

            for (size_t i = 0; i < call.outputStorage[0].size(); ++i)
                largestDifference = std::max (largestDifference,
                                              (double) std::abs (call.outputStorage[0][i] - call.inputStorage[0][i]));
        }

        return largestDifference;
    };

    // The call and the plug-in carry over between renders, so the second render starts from the
    // state the first one left.
    EXPECT_LT (render (0.0), 1.0e-3);
    // Mix at 1 must move the output more than 0.05 away from an input whose peak is 0.3.
    EXPECT_GT (render (1.0), 0.05);
}
} // namespace
