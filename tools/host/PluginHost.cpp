/*
 * Hosts the plug-in through JUCE's VST 3 format and gives tests and benchmarks a small toolkit
 * around it. PluginHost::load creates the bundle's first class and attaches a FakePlayHead that
 * processBlock moves on after every block. Parameters are addressed by display name, and
 * setLayout, prepare and release switch the instance between active and inactive.
 * applyParameterChanges pushes pending edits through with one short silent block. Free functions
 * make test signals, measure and compare buffers and write WAV files, and HostedEditor puts the
 * editor in a desktop window and captures the plug-in's own native window.
 */
#include "PluginHost.h"
#include "FactoryInfo.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cmath>
#include <thread>

namespace QuillfenHost
{
// Returns an empty optional while unavailable, so the plug-in sees no host transport at all. The
// musical position comes from the sample time: at 48 kHz and 120 bpm, 96000 samples give 2 seconds
// and a PPQ position of 2 * 120 / 60 = 4. The time signature is always 4/4.
juce::Optional<juce::AudioPlayHead::PositionInfo> FakePlayHead::getPosition() const
{
    if (! available)
        return {};

    PositionInfo info;
    const auto samples = timeInSamples.load();
    const auto seconds = (double) samples / sampleRate.load();
    info.setBpm (bpm.load());
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (seconds * bpm.load() / 60.0);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setIsPlaying (playing.load());
    return info;
}

// Gives an empty string only for a value outside the four enumerators.
juce::String layoutName (Layout layout)
{
    switch (layout)
    {
        case Layout::mono:         return "mono";
        case Layout::monoToStereo: return "mono-to-stereo";
        case Layout::stereo:       return "stereo";
        case Layout::noInput:      return "no-input";
    }
    return {};
}

// One manager serves the whole process. The VST 3 format is added only while the manager has no
// formats, so repeated calls never add it twice.
juce::AudioPluginFormatManager& formatManager()
{
    static juce::AudioPluginFormatManager manager;
    if (manager.getNumFormats() == 0)
        manager.addFormat (new juce::VST3PluginFormat());
    return manager;
}

// Releases the instance and clears its play head, so it keeps no pointer to this object's
// transport while the host is destroyed.
PluginHost::~PluginHost()
{
    if (plugin != nullptr)
    {
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
    }
}

// Every failure returns nullptr with error set. When instance creation fails, createPluginInstance
// writes the error itself. Only the first class found in the bundle is used.
std::unique_ptr<PluginHost> PluginHost::load (const juce::File& bundle, juce::String& error, double sampleRate, int blockSize)
{
    if (! bundle.exists())
    {
        error = "no bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
   #if JUCE_WINDOWS
    // JUCE's Windows hosting opens the path it is given as the DLL itself.
    format.findAllTypesForFile (found, moduleBinaryOf (bundle).getFullPathName());
   #else
    // On other platforms the bundle directory is passed and JUCE finds the binary inside it.
    format.findAllTypesForFile (found, bundle.getFullPathName());
   #endif

    if (found.isEmpty())
    {
        error = "no VST 3 class found in " + bundle.getFullPathName();
        return nullptr;
    }

    std::unique_ptr<PluginHost> host (new PluginHost());
    host->desc = *found.getFirst();
    host->plugin = formatManager().createPluginInstance (host->desc, sampleRate, blockSize, error);

    if (host->plugin == nullptr)
        return nullptr;

    host->transport.setSampleRate (sampleRate);
    host->activeSampleRate = sampleRate;
    host->activeBlockSize = blockSize;
    host->plugin->setPlayHead (&host->transport);
    host->plugin->setNonRealtime (false);
    // The starting layout is guessed from the input count. One input channel means mono, and any
    // other count, including zero, is taken as stereo.
    host->currentLayout = host->plugin->getTotalNumInputChannels() == 1 ? Layout::mono : Layout::stereo;
    return host;
}

int PluginHost::numParameters() const
{
    return plugin->getParameters().size();
}

std::vector<ParameterInfo> PluginHost::parameters() const
{
    std::vector<ParameterInfo> result;
    const auto& params = plugin->getParameters();

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = params[i];
        ParameterInfo info;
        info.index = i;
        // Names are read with a 1024-character limit, the same limit indexOf uses, so names from
        // this list always match lookups.
        info.name = p->getName (1024);
        info.label = p->getLabel();
        info.defaultValue = p->getDefaultValue();
        info.numSteps = p->getNumSteps();
        info.discrete = p->isDiscrete();
        info.automatable = p->isAutomatable();
        // The display texts at normalised 0 and 1 and at the default show a parameter's range and
        // units.
        info.textAtMin = p->getText (0.0f, 1024);
        info.textAtMax = p->getText (1.0f, 1024);
        info.textAtDefault = p->getText (info.defaultValue, 1024);
        result.push_back (info);
    }

    return result;
}

// A linear search by display name. The first match wins when names repeat, and the result is -1
// when no name matches.
int PluginHost::indexOf (const juce::String& name) const
{
    const auto& params = plugin->getParameters();
    for (int i = 0; i < params.size(); ++i)
        if (params[i]->getName (1024) == name)
            return i;
    return -1;
}

// Precondition: index must lie in [0, numParameters()). Only jassert checks this, in debug builds.
juce::AudioProcessorParameter& PluginHost::parameter (int index) const
{
    jassert (juce::isPositiveAndBelow (index, numParameters()));
    return *plugin->getParameters()[index];
}

juce::AudioProcessorParameter& PluginHost::parameter (const juce::String& name) const
{
    // The name must exist, because indexOf gives -1 for an unknown name and that breaks the
    // precondition of parameter(int). setFromText is the variant that checks first.
    return parameter (indexOf (name));
}

float PluginHost::getNormalised (const juce::String& name) const
{
    return parameter (name).getValue();
}

void PluginHost::setNormalised (const juce::String& name, float normalised)
{
    auto& p = parameter (name);
    // The change is wrapped in a gesture, as a host recording automation would do.
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

bool PluginHost::setFromText (const juce::String& name, const juce::String& text)
{
    // An unknown name returns false and changes nothing. Otherwise the plug-in's own parser turns
    // the text into a normalised value, for example "5" for a frequency.
    const auto index = indexOf (name);
    if (index < 0)
        return false;

    auto& p = parameter (index);
    setNormalised (name, p.getValueForText (text));
    return true;
}

juce::String PluginHost::getText (const juce::String& name) const
{
    auto& p = parameter (name);
    // The display text of the parameter's current normalised value.
    return p.getText (p.getValue(), 1024);
}

bool PluginHost::setLayout (Layout layout)
{
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout buses;

    // Each layout is one input bus and one output bus. noInput disables the input but keeps a
    // stereo output.
    switch (layout)
    {
        case Layout::mono:         buses.inputBuses.add (Set::mono());     buses.outputBuses.add (Set::mono());   break;
        case Layout::monoToStereo: buses.inputBuses.add (Set::mono());     buses.outputBuses.add (Set::stereo()); break;
        case Layout::stereo:       buses.inputBuses.add (Set::stereo());   buses.outputBuses.add (Set::stereo()); break;
        case Layout::noInput:      buses.inputBuses.add (Set::disabled()); buses.outputBuses.add (Set::stereo()); break;
    }

    // The instance is released before its buses change. This happens even when the change is then
    // refused, so a false result leaves the plug-in inactive and currentLayout unchanged.
    release();

    if (! plugin->setBusesLayout (buses))
        return false;

    currentLayout = layout;
    return true;
}

bool PluginHost::prepare (double sampleRate, int maxBlockSize, Layout layout)
{
    // JUCE skips prepareToPlay when nothing changed: deactivate first so the
    // plug-in always starts from a reset state.
    if (! setLayout (layout))
        return false;

    // The play head gets the new rate before prepareToPlay, so positions reported from then on
    // convert samples to seconds at that rate.
    transport.setSampleRate (sampleRate);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    active = true;
    // These are kept so that applyParameterChanges can re-prepare an inactive instance with the
    // same rate and block size.
    activeSampleRate = sampleRate;
    activeBlockSize = maxBlockSize;
    return true;
}

void PluginHost::release()
{
    plugin->releaseResources();
    active = false;
}

void PluginHost::applyParameterChanges (int settleMilliseconds)
{
    // An inactive instance is prepared again first, with the last rate and block size, because the
    // silent block below needs an active plug-in.
    if (! active)
        prepare (activeSampleRate, activeBlockSize);

    // The play position is saved here and written back after the block, so the silent block does
    // not move the transport.
    const auto time = transport.getTimeInSamples();
    // The block has as many channels as the larger of the input and output counts, and at least
    // one. Mono-to-stereo, with 1 in and 2 out, gives 2 channels of 16 samples.
    juce::AudioBuffer<float> silence (juce::jmax (1, numInputChannels(), numOutputChannels()), 16);
    silence.clear();
    processBlock (silence);
    transport.setTimeInSamples (time);
    // Then waits, or on Windows dispatches messages, so the changes can reach the plug-in's other
    // threads before the caller goes on.
    settle (settleMilliseconds);
}

int PluginHost::numInputChannels() const  { return plugin->getTotalNumInputChannels(); }
int PluginHost::numOutputChannels() const { return plugin->getTotalNumOutputChannels(); }

void PluginHost::processBlock (juce::AudioBuffer<float>& buffer)
{
    // The MIDI buffer is emptied before each block, so events the plug-in wrote in the last block
    // are never fed back to it.
    midi.clear();
    plugin->processBlock (buffer, midi);
    // The transport moves on by exactly the samples just processed.
    transport.advance (buffer.getNumSamples());
}

// Cuts the buffer into consecutive blocks, taking sizes from the list in turn and clipping the
// last block to what remains. For example, 1000 samples with {256, 100} give blocks of 256, 100,
// 256, 100, 256 and 32. Every entry must be positive, because a list of only zeros would never
// advance start.
void PluginHost::processInBlocks (juce::AudioBuffer<float>& buffer, const std::vector<int>& blockSizes)
{
    jassert (! blockSizes.empty());
    const auto total = buffer.getNumSamples();
    size_t next = 0;

    for (int start = 0; start < total;)
    {
        const auto n = juce::jmin (blockSizes[next], total - start);
        next = (next + 1) % blockSizes.size();
        // The view points at the caller's channel data from start onward, so the plug-in processes
        // the buffer in place and nothing is copied back.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processBlock (view);
        start += n;
    }
}

juce::MemoryBlock PluginHost::getState()
{
    juce::MemoryBlock block;
    plugin->getStateInformation (block);
    return block;
}

void PluginHost::setState (const juce::MemoryBlock& block)
{
    plugin->setStateInformation (block.getData(), (int) block.getSize());
}

// Takes the state as JUCE's VST 3 hosting writes it, an XML document, and decodes the base64 text
// of its IComponent child. The result is an empty block when the state isn't that XML or the child
// is missing.
juce::MemoryBlock PluginHost::getComponentState()
{
    juce::MemoryBlock result;

    const auto state = getState();

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            result.fromBase64Encoding (component->getAllSubText());

    return result;
}

std::vector<juce::StringArray> PluginHost::programLists()
{
    // The visitor hands out the raw VST 3 component behind the JUCE instance, and stays null for
    // any other kind of plug-in.
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    plugin->getExtensions (visitor);
    std::vector<juce::StringArray> lists;

    if (visitor.component == nullptr)
        return lists;

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // IUnitInfo is optional in VST 3. When it is absent, no lists are returned.
    if (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &units) != Steinberg::kResultOk || units == nullptr)
        return lists;

    const auto toJuce = [] (const Steinberg::Vst::String128 text)
    {
        // String128 is a zero-terminated UTF-16 array, read here in place.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    };

    for (Steinberg::int32 i = 0; i < units->getProgramListCount(); ++i)
    {
        Steinberg::Vst::ProgramListInfo info {};
        juce::StringArray names;

        // A list whose info cannot be read still gets an empty entry, so list indices stay aligned
        // with the plug-in's. A name that cannot be read becomes an empty string at its position.
        if (units->getProgramListInfo (i, info) == Steinberg::kResultOk)
        {
            for (Steinberg::int32 k = 0; k < info.programCount; ++k)
            {
                Steinberg::Vst::String128 name {};
                names.add (units->getProgramName (info.id, k, name) == Steinberg::kResultOk ? toJuce (name) : juce::String());
            }
        }

        lists.push_back (names);
    }

    // Releases the reference that queryInterface added.
    units->release();
    return lists;
}

void PluginHost::settle (int milliseconds)
{
   #if JUCE_WINDOWS && JUCE_MODAL_LOOPS_PERMITTED
    // On Windows the plug-in's messages arrive in this thread's message queue
    // when it is the one that created the plug-in: deliver them while waiting.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
    {
        mm->runDispatchLoopUntil (milliseconds);
        return;
    }
   #endif
    // Everywhere else the wait is a plain sleep of the calling thread.
    std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
}

//==============================================================================
juce::AudioBuffer<float> makeSawChord (double sampleRate, int numChannels, int numSamples, float level)
{
    // A minor chord (A2, C3, E3, A3), each voice a naive saw, slightly detuned per channel.
    const double notes[] = { 110.0, 130.81, 164.81, 220.0 };
    // Each output sample is the mean of four saws in [-1, 1), scaled by level, so its magnitude
    // never exceeds level. Phases start at zero, so the first sample of every channel is -level.
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = buffer.getWritePointer (ch);
        double phases[4] = {};
        // Channel 0 is untuned, and each further channel is 0.2 % sharper: on channel 1, A2 plays
        // at 110 * 1.002 = 110.22 Hz.
        const auto detune = 1.0 + 0.002 * ch;

        for (int i = 0; i < numSamples; ++i)
        {
            double sum = 0.0;
            for (int v = 0; v < 4; ++v)
            {
                sum += 2.0 * phases[v] - 1.0;
                phases[v] += notes[v] * detune / sampleRate;
                // Wraps the phase back into [0, 1), which makes the saw's drop.
                phases[v] -= std::floor (phases[v]);
            }
            out[i] = (float) (sum * level / 4.0);
        }
    }

    return buffer;
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, juce::int64 seed, float level)
{
    // The same seed always gives the same noise. Samples are uniform in [-level, level).
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Non-finite samples are counted and left out of the peak and the RMS. Subnormal samples are
// counted and still included. The RMS covers the finite samples of all channels together and is 0
// when there are none.
SignalReport inspect (const juce::AudioBuffer<float>& buffer)
{
    SignalReport report;
    double sumSquares = 0.0;
    juce::int64 count = 0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = data[i];
            if (! std::isfinite (x))
            {
                ++report.nonFinite;
                continue;
            }
            if (std::fpclassify (x) == FP_SUBNORMAL)
                ++report.subnormal;
            report.peak = juce::jmax (report.peak, std::abs (x));
            sumSquares += (double) x * x;
            ++count;
        }
    }

    report.rms = count > 0 ? std::sqrt (sumSquares / (double) count) : 0.0;
    return report;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    jassert (a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples());
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto d = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            // A NaN difference, such as from a NaN sample or inf minus inf, makes the result
            // infinity. jmax then keeps it there, so one NaN anywhere is reported as the worst
            // case.
            worst = std::isnan (d) ? std::numeric_limits<float>::infinity() : juce::jmax (worst, d);
        }
    return worst;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample)
{
    // Any file already at the path is deleted first. The function returns false when the stream or
    // the writer cannot be created, for example for a bit depth the WAV writer doesn't support.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(),
                                                                          bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;

    // The stream is released only after the writer exists. If creation fails, the unique_ptr still
    // deletes the stream on return.
    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace QuillfenHost

//==============================================================================
// Editors. The plug-in draws into a native window of its own, in its own copy
// of JUCE; the host reaches that window only through the window system.
#include <juce_gui_extra/juce_gui_extra.h>

#if JUCE_LINUX || JUCE_BSD
 #include <cstdio>
 #include <dlfcn.h>
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#elif JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif


namespace QuillfenHost
{
// Runs the host's message loop on the calling thread for the given time, creating the
// MessageManager if none exists yet.
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// A connection of the host's own to the X server, through libX11 loaded at run
// time as JUCE loads it.
struct X11
{
    X11()
    {
        // Without DISPLAY nothing is loaded. Each later failure also returns early with display
        // still null, which prepareDisplay reports as having no display.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return;

        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;

        // As a DAW's main program does before anything else touches Xlib: the
        // plug-in's JUCE doesn't, as it isn't the application.
        if (auto initThreads = reinterpret_cast<int (*)()> (dlsym (library, "XInitThreads")))
            initThreads();

        // Xlib's own handler ends the process on any error, and neither the
        // host's JUCE nor the plug-in's installs one when not an application.
        if (auto setErrorHandler = reinterpret_cast<XErrorHandler (*) (XErrorHandler)> (dlsym (library, "XSetErrorHandler")))
            setErrorHandler (logError);

        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
        internAtom = reinterpret_cast<decltype (internAtom)> (dlsym (library, "XInternAtom"));
        queryTree = reinterpret_cast<decltype (queryTree)> (dlsym (library, "XQueryTree"));
        getWindowAttributes = reinterpret_cast<decltype (getWindowAttributes)> (dlsym (library, "XGetWindowAttributes"));
        getImage = reinterpret_cast<decltype (getImage)> (dlsym (library, "XGetImage"));
        freeData = reinterpret_cast<decltype (freeData)> (dlsym (library, "XFree"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));

        if (openDisplay == nullptr || internAtom == nullptr || queryTree == nullptr || getWindowAttributes == nullptr
            || getImage == nullptr || freeData == nullptr || sync == nullptr)
            return;

        // A null name makes Xlib connect to the server named by DISPLAY.
        display = openDisplay (nullptr);

        // JUCE only looks the window-manager atoms up, and a bare server (Xvfb
        // without a window manager) has none: its first window then fails.
        // This connection stays open so that the server keeps them.
        if (display != nullptr)
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE" })
                internAtom (display, name, False);
    }

    // Editors closing race with the window system (a window asked about just
    // after it went): reported, not fatal. Only the first few are printed.
    static int logError (Display*, XErrorEvent* event)
    {
        // Every error is counted but only the first three are printed. Returning 0 lets Xlib carry
        // on.
        static std::atomic<int> count { 0 };
        if (++count <= 3)
            std::fprintf (stderr, "X error %d, request %d.%d, resource 0x%lx\n", (int) event->error_code,
                      (int) event->request_code, (int) event->minor_code, (unsigned long) event->resourceid);
        return 0;
    }

    static X11& get()
    {
        // Built once, on first use. The library and the connection are never closed, and the atoms
        // below depend on that.
        static X11 instance;
        return instance;
    }

    // The first child window of a window, or 0.
    ::Window firstChild (::Window parent) const
    {
        if (display == nullptr || parent == 0)
            return 0;

        ::Window root = 0, parentOut = 0, *children = nullptr;
        unsigned int count = 0;
        // Flushes pending requests and waits for them, so the tree includes windows the plug-in
        // has just created on its own connection.
        sync (display, False);
        if (queryTree (display, parent, &root, &parentOut, &children, &count) == 0)
            return 0;

        // XQueryTree lists children from bottom to top of the stacking order, so this is the
        // bottom-most child. No children gives 0.
        const auto first = count > 0 ? children[0] : 0;
        if (children != nullptr)
            freeData (children);
        return first;
    }

    bool attributes (::Window window, XWindowAttributes& result) const
    {
        return display != nullptr && window != 0 && getWindowAttributes (display, window, &result) != 0;
    }

    juce::Image capture (::Window window) const
    {
        XWindowAttributes attr {};
        // A window that is unmapped or has an unmapped parent gives an invalid image, which
        // waitUntilShown takes to mean "not shown yet".
        if (! attributes (window, attr) || attr.map_state != IsViewable)
            return {};

        auto* image = getImage (display, window, 0, 0, (unsigned int) attr.width, (unsigned int) attr.height,
                                AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};

        // Scales a colour field to 8 bits. For a 5-bit mask 0xF800 the shift is 11 and max is 31,
        // so a field of 31 gives 255 and a field of 16 gives round(16 * 255 / 31) = 132. A zero
        // mask gives 0.
        const auto channel = [] (unsigned long pixel, unsigned long mask) -> juce::uint8
        {
            if (mask == 0)
                return 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const auto max = (double) (mask >> shift);
            return (juce::uint8) juce::roundToInt ((double) ((pixel & mask) >> shift) * 255.0 / max);
        };

        juce::Image result (juce::Image::RGB, attr.width, attr.height, false);
        for (int y = 0; y < attr.height; ++y)
            for (int x = 0; x < attr.width; ++x)
            {
                // XGetPixel and XDestroyImage are Xutil macros that call through the image's own
                // function table, so they need no symbol from the dlopen'd library.
                const auto pixel = XGetPixel (image, x, y);
                result.setPixelAt (x, y, juce::Colour (channel (pixel, image->red_mask),
                                                       channel (pixel, image->green_mask),
                                                       channel (pixel, image->blue_mask)));
            }

        XDestroyImage (image);
        return result;
    }

    void* library = nullptr;
    Display* display = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    Atom (*internAtom) (Display*, const char*, int) = nullptr;
    Status (*queryTree) (Display*, ::Window, ::Window*, ::Window*, ::Window**, unsigned int*) = nullptr;
    Status (*getWindowAttributes) (Display*, ::Window, XWindowAttributes*) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    int (*freeData) (void*) = nullptr;
    int (*sync) (Display*, int) = nullptr;
};
} // namespace
#elif JUCE_WINDOWS
namespace
{
// The window a plug-in attached under a parent: the parent's first child.
HWND firstChild (HWND parent)
{
    // GW_CHILD gives the child at the top of the parent's Z order, or null when there is none.
    return parent != nullptr ? GetWindow (parent, GW_CHILD) : nullptr;
}

// A window's client area as it is on screen, or an invalid image while the
// window (or one of its parents) is hidden.
juce::Image captureWindow (HWND window)
{
    RECT client {};
    if (window == nullptr || ! IsWindowVisible (window) || ! GetClientRect (window, &client))
        return {};

    const auto width = (int) (client.right - client.left), height = (int) (client.bottom - client.top);
    if (width <= 0 || height <= 0)
        return {};

    auto* source = GetDC (window);
    if (source == nullptr)
        return {};

    // A top-down 32-bit DIB section: rows of BGRX pixels in memory.
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row y starts at byte y * width * 4.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    juce::Image result;
    void* bits = nullptr;
    auto* memory = CreateCompatibleDC (source);
    auto* bitmap = CreateDIBSection (source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    if (memory != nullptr && bitmap != nullptr && bits != nullptr)
    {
        auto* previous = SelectObject (memory, bitmap);

        // Copies from the window's screen DC, so the capture shows what is on screen over the
        // client area.
        if (BitBlt (memory, 0, 0, width, height, source, 0, 0, SRCCOPY) != 0)
        {
            // Makes sure GDI has finished writing the DIB's bits before they are read directly.
            GdiFlush();
            result = juce::Image (juce::Image::RGB, width, height, false);
            const auto* pixels = static_cast<const juce::uint8*> (bits);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto* p = pixels + ((size_t) y * (size_t) width + (size_t) x) * 4;
                    // The bytes are B, G, R, X in memory, and the fourth byte is ignored.
                    result.setPixelAt (x, y, juce::Colour (p[2], p[1], p[0]));
                }
        }

        // The old bitmap is selected back in before the DIB section and the DC are deleted.
        SelectObject (memory, previous);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    if (memory != nullptr)
        DeleteDC (memory);
    ReleaseDC (window, source);
    return result;
}
} // namespace
#endif

// On Linux the first call does all the X11 setup. The result is true only if that setup opened a
// connection. Other platforms always report a display.
bool prepareDisplay()
{
   #if JUCE_LINUX || JUCE_BSD
    return X11::get().display != nullptr;
   #else
    return true;
   #endif
}

// Returns null with error set when there is no display, an editor is already active, the plug-in
// has no editor or none is created. The new editor is owned by the returned object.
std::unique_ptr<HostedEditor> HostedEditor::open (PluginHost& host, juce::String& error)
{
    if (! prepareDisplay())
    {
        error = "no display";
        return nullptr;
    }

    if (host.instance().getActiveEditor() != nullptr)
    {
        error = "an editor is open already";
        return nullptr;
    }

    if (! host.instance().hasEditor())
    {
        error = "the plug-in reports no editor";
        return nullptr;
    }

    std::unique_ptr<HostedEditor> result (new HostedEditor());
    result->hostEditor.reset (host.instance().createEditorIfNeeded());

    if (result->hostEditor == nullptr)
    {
        error = "the plug-in created no editor";
        return nullptr;
    }

    // As a DAW does: a top-level window with the editor as its content. The
    // host editor attaches the plug-in's view when it becomes visible.
    auto& e = *result->hostEditor;
    // Placed at a fixed screen position, so captures and bounds are repeatable between runs.
    e.setTopLeftPosition (60, 60);
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
    e.setVisible (true);
    return result;
}

HostedEditor::~HostedEditor()
{
    if (hostEditor == nullptr)
        return;

    // The window is hidden and taken off the desktop before the editor is deleted.
    hostEditor->setVisible (false);
    hostEditor->removeFromDesktop();
    // The host's editor tells the plug-in (removed, editorBeingDeleted) itself.
    hostEditor.reset();
}

// Finds the host editor's embedding child, an XEmbedComponent or an HWNDComponent, and returns the
// first child window under it, which is the one the plug-in attached. The result is 0 when there
// is no such child or no window has been attached yet.
juce::pointer_sized_uint HostedEditor::pluginWindow() const
{
   #if JUCE_LINUX || JUCE_BSD
    for (auto* child : hostEditor->getChildren())
        if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
            return X11::get().firstChild ((::Window) embedded->getHostWindowID());
   #elif JUCE_WINDOWS
    // The host's frame is a window of its own inside the editor's window; the
    // plug-in attaches its view under it.
    for (auto* child : hostEditor->getChildren())
        if (auto* embedded = dynamic_cast<juce::HWNDComponent*> (child))
            return (juce::pointer_sized_uint) firstChild (static_cast<HWND> (embedded->getHWND()));
   #endif
    return 0;
}

juce::Rectangle<int> HostedEditor::viewBounds() const
{
   #if JUCE_LINUX || JUCE_BSD
    XWindowAttributes attr {};
    // Xlib reports x and y relative to the parent window's origin, so these bounds are the view's
    // place inside the host frame.
    if (X11::get().attributes ((::Window) pluginWindow(), attr))
        return { attr.x, attr.y, attr.width, attr.height };
   #elif JUCE_WINDOWS
    // Its client area, placed in its parent's.
    auto* window = (HWND) pluginWindow();
    RECT client {};
    if (window != nullptr && GetClientRect (window, &client))
    {
        // Maps the client rectangle's two corners into the parent's client coordinates, matching
        // the Linux result.
        MapWindowPoints (window, GetParent (window), reinterpret_cast<POINT*> (&client), 2);
        return { (int) client.left, (int) client.top, (int) (client.right - client.left), (int) (client.bottom - client.top) };
    }
   #endif
    return {};
}

juce::Image HostedEditor::capture() const
{
   #if JUCE_LINUX || JUCE_BSD
    // The screen holds only what is on top: bring the window up and let the
    // plug-in repaint what was covered.
    hostEditor->toFront (false);
    // The message loop runs for 50 ms so the raise is handled and the plug-in can repaint before
    // the screen is read.
    runMessageLoop (50);
    return X11::get().capture ((::Window) pluginWindow());
   #elif JUCE_WINDOWS
    hostEditor->toFront (false);
    runMessageLoop (50);
    return captureWindow ((HWND) pluginWindow());
   #else
    return {};
   #endif
}

// Polls until capture returns a valid image. Each round runs 20 ms of messages plus the 50 ms
// inside capture, so it takes about 70 ms. On success it waits 200 ms more and returns true. It
// returns false at the timeout, and always on platforms where capture gives no image.
bool HostedEditor::waitUntilShown (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        runMessageLoop (20);

        if (capture().isValid())
        {
            // Let it paint what it has just been shown with.
            runMessageLoop (200);
            return true;
        }
    }

    return false;
}
} // namespace QuillfenHost
