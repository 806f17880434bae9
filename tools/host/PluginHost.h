#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace QuillfenHost
{
// A transport a test or the command line can drive: tempo, position and
// play state as a DAW would report them. Advances by every processed block.
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    void setBpm (double newBpm) { bpm = newBpm; }
    void setTimeInSamples (juce::int64 samples) { timeInSamples = samples; }
    void setSampleRate (double rate) { sampleRate = rate; }
    void setPlaying (bool shouldPlay) { playing = shouldPlay; }
    void setAvailable (bool isAvailable) { available = isAvailable; }
    void advance (int numSamples) { timeInSamples += numSamples; }

    double getBpm() const { return bpm; }
    juce::int64 getTimeInSamples() const { return timeInSamples; }

private:
    std::atomic<double> bpm { 120.0 };
    std::atomic<juce::int64> timeInSamples { 0 };
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<bool> playing { true };
    std::atomic<bool> available { true };
};

// A parameter as the host sees it through the plug-in's edit controller.
struct ParameterInfo
{
    int index = 0;
    juce::String name;
    juce::String label;
    float defaultValue = 0.0f;    // normalised
    int numSteps = 0;
    bool discrete = false;
    bool automatable = false;
    juce::String textAtMin, textAtMax, textAtDefault;
};

enum class Layout
{
    mono,         // 1 in, 1 out
    monoToStereo, // 1 in, 2 out
    stereo,       // 2 in, 2 out
    noInput,      // input bus disabled, 2 out
};

juce::String layoutName (Layout);

// One plug-in instance, loaded from a bundle through JUCE's VST 3 hosting: the
// same path a DAW takes. Call from the message thread unless noted.
class PluginHost
{
public:
    ~PluginHost();

    // Loads the first effect of the bundle; on failure returns nullptr and fills error.
    static std::unique_ptr<PluginHost> load (const juce::File& bundle, juce::String& error,
                                             double sampleRate = 48000.0, int blockSize = 512);

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return desc; }
    FakePlayHead& playHead() { return transport; }

    // Parameters, by host index or by name.
    int numParameters() const;
    std::vector<ParameterInfo> parameters() const;
    int indexOf (const juce::String& name) const;
    juce::AudioProcessorParameter& parameter (int index) const;
    juce::AudioProcessorParameter& parameter (const juce::String& name) const;
    float getNormalised (const juce::String& name) const;

    // Sets a parameter as a host would: a normalised value. Any thread; from
    // another thread it reaches the plug-in with the next processed block.
    void setNormalised (const juce::String& name, float normalised);
    // Sets a parameter from its text in the plug-in's own units ("0.5", "10000", "On").
    bool setFromText (const juce::String& name, const juce::String& text);
    juce::String getText (const juce::String& name) const;

    // Activation. prepare() sets the layout, then (re)activates; it always
    // starts the plug-in from a reset state.
    bool setLayout (Layout);
    bool prepare (double sampleRate, int maxBlockSize, Layout layout);
    bool prepare (double sampleRate, int maxBlockSize) { return prepare (sampleRate, maxBlockSize, currentLayout); }
    void release();
    Layout layout() const { return currentLayout; }
    int numInputChannels() const;
    int numOutputChannels() const;

    // Processes one block in place (any size up to the prepared maximum); the
    // buffer must have max (inputs, outputs) channels. Audio-thread safe.
    void processBlock (juce::AudioBuffer<float>& buffer);
    // Processes a whole buffer in blocks of the given sizes, repeated as needed.
    void processInBlocks (juce::AudioBuffer<float>& buffer, const std::vector<int>& blockSizes);

    // The host's project state (what a DAW stores) and the plug-in component's own block.
    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock&);
    juce::MemoryBlock getComponentState();

    // The program lists as a validator reads them from the component's unit
    // information (JUCE's own host only shows programs behind a program-change
    // parameter). One entry per list: its program names in order.
    std::vector<juce::StringArray> programLists();

    // While the transport plays, a VST 3 plug-in takes parameter changes with
    // the next processed block, where this one applies them. This hands pending
    // changes over with a short silent block, as a playing DAW would, then waits
    // (the plug-in's message thread still tells its editor). The next prepare()
    // still starts from a reset state.
    void applyParameterChanges (int settleMilliseconds = 60);
    // Waits; on Windows, on the message thread, delivers messages meanwhile.
    static void settle (int milliseconds = 60);

private:
    PluginHost() = default;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::PluginDescription desc;
    FakePlayHead transport;
    Layout currentLayout = Layout::stereo;
    bool active = false;
    double activeSampleRate = 48000.0;
    int activeBlockSize = 512;
    juce::MidiBuffer midi;
};

juce::AudioPluginFormatManager& formatManager();

// Test signals and checks.
juce::AudioBuffer<float> makeSawChord (double sampleRate, int numChannels, int numSamples, float level = 0.25f);
juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed, float level = 0.5f);

struct SignalReport
{
    int nonFinite = 0;
    int subnormal = 0;
    float peak = 0.0f;
    double rms = 0.0;
};
SignalReport inspect (const juce::AudioBuffer<float>&);

// Largest absolute difference between two buffers of the same shape.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample = 24);
} // namespace QuillfenHost

namespace QuillfenHost
{
// Runs the host's message loop for a while. While an editor is open the
// plug-in's GUI runs in this loop (the host's run loop), not on a thread of
// its own.
void runMessageLoop (int milliseconds);

// Makes the X server ready for JUCE's windows, in the host and in the
// plug-in's own copy of JUCE: call before the first plug-in is loaded. Returns
// false when there is no display. (Elsewhere it does nothing.)
bool prepareDisplay();

// The plug-in's editor as a DAW shows it: created through the hosted
// instance (createEditorIfNeeded), put on the desktop in a window of its own
// and its view attached there. Closing deletes the host's editor, which tells
// the plug-in. Message thread only.
class HostedEditor
{
public:
    ~HostedEditor();

    // Returns nullptr and fills error when the plug-in has no editor or no
    // display is available.
    static std::unique_ptr<HostedEditor> open (PluginHost& host, juce::String& error);

    // The host's side: a component that wraps the plug-in's native window.
    juce::AudioProcessorEditor& editor() { return *hostEditor; }

    // The plug-in's own native window, as the window system sees it: its size
    // (empty until the plug-in has attached one) and its pixels on screen,
    // taken after raising the window (another one may still have covered it).
    juce::Rectangle<int> viewBounds() const;
    juce::Image capture() const;

    // Runs the message loop until the plug-in's window is shown and painted.
    bool waitUntilShown (int timeoutMs = 5000);

private:
    HostedEditor() = default;
    juce::pointer_sized_uint pluginWindow() const; // an X11 Window or an HWND

    std::unique_ptr<juce::AudioProcessorEditor> hostEditor;
};
} // namespace QuillfenHost
