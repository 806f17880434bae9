// The plug-in's editor opened through the built bundle, as a DAW opens it.
#include "HostTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace HostTests;

namespace
{
// Before any test loads the plug-in, whose JUCE looks its window atoms up once.
const bool displayPrepared = prepareDisplay();

constexpr int editorWidth = 425;
constexpr int editorHeight = 475;
const juce::Rectangle<int> tooltipLine { 40, 448, 344, 24 };

#if JUCE_WINDOWS
constexpr const char* platformWord = "Win";
#elif JUCE_MAC
constexpr const char* platformWord = "Mac";
#else
constexpr const char* platformWord = "Linux";
#endif

juce::String defaultTooltip (const juce::String& format)
{
    return "Quillfen 2.3.0 " + format + " " + platformWord + " x86_64";
}

std::unique_ptr<HostedEditor> openEditor (PluginHost& host)
{
    EXPECT_TRUE (displayPrepared) << "no display (run under xvfb-run)";
    juce::String error;
    auto editor = HostedEditor::open (host, error);
    EXPECT_NE (editor, nullptr) << error << " (run under xvfb-run)";
    if (editor != nullptr)
    {
        EXPECT_TRUE (editor->waitUntilShown()) << "the plug-in's window never appeared";
    }
    return editor;
}

// The plug-in's window once it looks as wanted: a slow machine may take a
// while to paint it. The last capture otherwise.
template <typename Condition>
juce::Image captureWhen (HostedEditor& hosted, Condition&& isAsWanted, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto image = hosted.capture();
    while (! isAsWanted (image) && juce::Time::getMillisecondCounter() < end)
    {
        runMessageLoop (100);
        image = hosted.capture();
    }
    return image;
}

// The source tree the bundle was built from.
juce::File sourceTree()
{
    return juce::File (QUILLFEN_SOURCE_DIR);
}

// Draws every font in the plug-in's typeface, as its default look does.
struct EmbeddedFontLook : juce::LookAndFeel_V2
{
    explicit EmbeddedFontLook (juce::Typeface::Ptr t) : typeface (std::move (t)) {}
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override { return typeface; }
    juce::Typeface::Ptr typeface;
};

// The tooltip line showing a text, drawn here as the plug-in draws it: its
// background at half size, the label's font, colour and justification.
struct TooltipLineRenderer
{
    TooltipLineRenderer()
    {
        const auto resources = sourceTree().getChildFile ("resources");
        juce::MemoryBlock font;
        if (resources.getChildFile ("Montserrat-Regular.ttf").loadFileAsData (font))
            look = std::make_unique<EmbeddedFontLook> (juce::Typeface::createSystemTypefaceFor (font.getData(), font.getSize()));
        background = juce::ImageFileFormat::loadFrom (resources.getChildFile ("Background.png"));
    }

    bool isValid() const { return look != nullptr && look->typeface != nullptr && background.isValid(); }

    juce::Image render (const juce::String& text)
    {
        struct Window : juce::Component
        {
            juce::Image image;
            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colours::white);
                g.drawImage (image, 0, 0, editorWidth, editorHeight, 0, 0, 850, 950, false);
            }
        } window;

        window.image = background;
        window.setSize (editorWidth, editorHeight);
        juce::Label label ("Tooltip Label", text);
        label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff9a9f50));
        label.setBounds (tooltipLine);
        window.addAndMakeVisible (label);

        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        juce::Typeface::clearTypefaceCache();
        auto image = window.createComponentSnapshot (tooltipLine, true, 1.0f);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        return image;
    }

    std::unique_ptr<EmbeddedFontLook> look;
    juce::Image background;
};

// Mean absolute difference per colour channel, 0 to 255.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return 255.0;

    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

// Plays audio on a thread of its own, as a DAW's audio thread does, and keeps
// count of what comes out.
class AudioThread
{
public:
    explicit AudioThread (PluginHost& h) : host (h)
    {
        input = makeSawChord (48000.0, 2, 512);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    int blocks() const { return processed.load(); }
    int nonFiniteBlocks() const { return broken.load(); }
    float lastPeak() const { return peak.load(); }

    // True once more blocks have come out than now.
    bool keepsFlowing (int moreBlocks = 20) const
    {
        const auto from = blocks();
        return eventually ([&] { return blocks() >= from + moreBlocks; });
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        while (! stop)
        {
            buffer.makeCopyOf (input, true);
            host.processBlock (buffer);
            const auto report = inspect (buffer);
            broken += report.nonFinite > 0 ? 1 : 0;
            peak = report.peak;
            ++processed;
            // Roughly real time, so the message thread gets its share.
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    PluginHost& host;
    juce::AudioBuffer<float> input;
    std::atomic<bool> stop { false };
    std::atomic<int> processed { 0 }, broken { 0 };
    std::atomic<float> peak { 0.0f };
    std::thread thread;
};
} // namespace

TEST (Editor, OpensAtItsFixedSizeAndRefusesAHostResize)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    auto hosted = openEditor (*host);
    ASSERT_NE (hosted, nullptr);

    // The host sized its editor from the view, and the plug-in's window has that size.
    EXPECT_EQ (hosted->editor().getWidth(), editorWidth);
    EXPECT_EQ (hosted->editor().getHeight(), editorHeight);
    EXPECT_EQ (hosted->viewBounds().getWidth(), editorWidth);
    EXPECT_EQ (hosted->viewBounds().getHeight(), editorHeight);
    EXPECT_EQ (host->instance().getActiveEditor(), &hosted->editor());

    // It paints its background: the dark panel between the coloured strips.
    const auto isPanel = [] (juce::Colour c) { return std::abs (c.getRed() - 51) <= 3 && std::abs (c.getBlue() - 51) <= 3; };
    const auto image = captureWhen (*hosted, [&] (const juce::Image& i) { return isPanel (i.getPixelAt (50, 240)); });
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, editorWidth, editorHeight));
    const auto panel = image.getPixelAt (50, 240);
    EXPECT_NEAR (panel.getRed(), 51, 3);
    EXPECT_NEAR (panel.getBlue(), 51, 3);
    const auto left = image.getPixelAt (30, 240);
    EXPECT_GT (left.getRed(), left.getBlue() + 60);

    // A host that resizes its window asks the view first; a view that can't
    // resize keeps its size, and the host lays out around it.
    hosted->editor().setSize (600, 560);
    runMessageLoop (200);
    EXPECT_EQ (hosted->viewBounds().getWidth(), editorWidth);
    EXPECT_EQ (hosted->viewBounds().getHeight(), editorHeight);
    ASSERT_EQ (hosted->editor().getNumChildComponents(), 1);
    const auto* frame = hosted->editor().getChildComponent (0);
    EXPECT_EQ (frame->getWidth(), editorWidth) << "the host's frame around the plug-in's window followed a resize";
    EXPECT_EQ (frame->getHeight(), editorHeight);
}

TEST (Editor, TooltipLineNamesTheVst3WrapperAndThePlatform)
{
    TooltipLineRenderer renderer;
    ASSERT_TRUE (renderer.isValid()) << "font or background not found under " << sourceTree().getFullPathName();

    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    auto hosted = openEditor (*host);
    ASSERT_NE (hosted, nullptr);

    const auto reference = renderer.render (defaultTooltip ("VST3"));
    const auto shown = captureWhen (*hosted, [&] (const juce::Image& i)
                                    { return meanDifference (i.getClippedImage (tooltipLine), reference) < 1.0; })
                           .getClippedImage (tooltipLine);
    ASSERT_EQ (shown.getWidth(), tooltipLine.getWidth());

    const auto expected = meanDifference (shown, reference);
    EXPECT_LT (expected, 1.0) << "the line doesn't show \"" << defaultTooltip ("VST3") << "\"";

    // Texts a wrong wrapper type or platform would give are told apart. A
    // platform word of the same width changes only its own glyphs ("Mac" for
    // "Win" is about 1.5 away, the text shown about 0.003): hence a margin of 1.
    juce::StringArray wrongTexts { defaultTooltip ("Undefined"), defaultTooltip ("Standalone"), defaultTooltip ("VST"),
                                   juce::String() };
    for (const juce::String platform : { "Win", "Mac", "Linux" })
        if (platform != platformWord)
            wrongTexts.add ("Quillfen 2.3.0 VST3 " + platform + " x86_64");

    for (const auto& wrong : wrongTexts)
    {
        SCOPED_TRACE (wrong);
        EXPECT_GT (meanDifference (shown, renderer.render (wrong)), expected + 1.0);
    }
}

TEST (Editor, ClosingWhileAudioRunsKeepsTheAudioFlowing)
{
    auto host = loadPlugin();
    ASSERT_NE (host, nullptr);
    setBusySettings (*host);
    ASSERT_TRUE (host->prepare (48000.0, 512));

    AudioThread audio (*host);
    ASSERT_TRUE (audio.keepsFlowing());

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto hosted = openEditor (*host);
        ASSERT_NE (hosted, nullptr);

        // Automation while the editor is open; its timer reads the modulation meanwhile.
        host->setFromText ("Position", round % 2 == 0 ? "0.2" : "0.8");
        runMessageLoop (150);
        EXPECT_TRUE (audio.keepsFlowing (5));

        hosted.reset();
        EXPECT_EQ (host->instance().getActiveEditor(), nullptr);
        EXPECT_TRUE (audio.keepsFlowing()) << "audio stopped after the editor closed";
    }

    // With the editor gone the plug-in's own message thread takes its
    // parameter changes to the signal chain again.
    ASSERT_GT (audio.lastPeak(), 0.01f);
    host->setFromText ("OutputGain", "0");
    EXPECT_TRUE (eventually ([&] { return audio.lastPeak() == 0.0f; })) << "a change after closing never reached the audio";
    EXPECT_EQ (audio.nonFiniteBlocks(), 0);
}
